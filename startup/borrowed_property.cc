#include "startup/borrowed_property.h"

#include "records/run_state.h"

namespace {

// The user's property and how many guards hold it; one thread runs.
struct Borrowing {
  int guards = 0;
  std::string userProperty;
};

Borrowing& borrowing() {
  static Borrowing* b = new Borrowing;  // never destroyed: the fatal end may need it
  return *b;
}

}  // namespace

BorrowedProperty::BorrowedProperty() : previous_(gChain.currentProperty) {
  Borrowing& b = borrowing();
  if (b.guards++ == 0) b.userProperty = gChain.currentProperty;
}

BorrowedProperty::~BorrowedProperty() {
  gChain.currentProperty = previous_;
  --borrowing().guards;
}

void BorrowedProperty::use(std::string_view property) { gChain.currentProperty = property; }

const std::string& BorrowedProperty::userProperty() const { return borrowing().userProperty; }

void giveBorrowedPropertyBack() {
  const Borrowing& b = borrowing();
  if (b.guards > 0) gChain.currentProperty = b.userProperty;
}
