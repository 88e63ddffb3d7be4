// Where the special checks find what they read in the suite's shared
// files: the property record, the owner record and the ledger's indexes.
// Every field and index number these routines use stands here and nowhere
// else in checkwrite/.
//
//   property (index 1, key the property id)
//     9  reserve kept back from owner withdrawals (money)
//    26  payee name      27 address     28 city and state     29 zip code
//        of the management company
//    31  fee terms ("6%", "$50.00", "5% + $25")
//   owner (index 1, key the property id padded to 10 and the name key)
//     1  name, last name first    2 address    4 city and state
//     5  zip code                 8 share of the property in percent
//   ledger
//     index 1   chart of accounts, key the account number
//     index 10  ledger definition (empty key, record id 1); field 7 is the
//               lowest first digit of an income account
#ifndef CHECKWRITE_SPECIAL_LAYOUT_H_
#define CHECKWRITE_SPECIAL_LAYOUT_H_

#include <cstdint>

namespace special {

inline constexpr int kPropertyIndex = 1;
inline constexpr int kPropertyIdWidth = 10;  // in owner keys and property lists
inline constexpr int kPropertyReserve = 9;
inline constexpr int kPropertyPayeeName = 26;
inline constexpr int kPropertyPayeeAddress = 27;
inline constexpr int kPropertyPayeeCity = 28;
inline constexpr int kPropertyPayeeZip = 29;
inline constexpr int kPropertyFeeTerms = 31;

inline constexpr int kOwnerIndex = 1;
inline constexpr int kOwnerName = 1;
inline constexpr int kOwnerAddress = 2;
inline constexpr int kOwnerCity = 4;
inline constexpr int kOwnerZip = 5;
inline constexpr int kOwnerShare = 8;

inline constexpr int kChartIndex = 1;
inline constexpr int kDefinitionIndex = 10;
inline constexpr std::int32_t kDefinitionId = 1;
inline constexpr int kDefinitionSize = 50;  // bytes read of the definition
inline constexpr int kIncomeLowerBound = 7;

}  // namespace special

#endif  // CHECKWRITE_SPECIAL_LAYOUT_H_
