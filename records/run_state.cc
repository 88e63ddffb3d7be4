/*
 * Defines the global run state and turns a group's type letter into a property type and that type
 * into its display name.
 */
#include "records/run_state.h"

#include "records/layouts.h"
#include "records/records.h"

ChainState gChain;
FieldTable gFields;
kf::KeyedFile gChainFile;
kf::KeyedFile gSystemFile;
kf::KeyedFile gPropertyFile;

const char* propertyTypeName(PropertyType type) {
  switch (type) {
    case PropertyType::kResidential:
      return "Residential";
    case PropertyType::kCondominium:
      return "Condominium";
    case PropertyType::kMiniStorage:
      return "Mini-Storage";
    case PropertyType::kCommercial:
      return "Commercial";
    case PropertyType::kNone:
      break;
  }
  return "";
}

// Never gives kNone: even 'n', the letter for no group, comes out as Commercial, so callers must
// test for it first.
PropertyType propertyTypeOf(char letter) {
  switch (letter) {
    case layout::system::kResidential: return PropertyType::kResidential;
    case layout::system::kCondominium: return PropertyType::kCondominium;
    case layout::system::kMiniStorage: return PropertyType::kMiniStorage;
    default: return PropertyType::kCommercial;
  }
}
