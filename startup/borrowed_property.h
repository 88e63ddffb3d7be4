// Borrowing the current property. Some computations make one property
// after the other current for a while (the cash on the books of every
// property, checks over several properties) and then give the user's
// property back. A BorrowedProperty does the giving back when it goes out
// of scope, and the fatal end of the run (abortRun) does it too while one
// is alive, before it stores the hand-over: a fault in the middle of such a
// walk never hands a borrowed property on to the suite's next module.
#ifndef STARTUP_BORROWED_PROPERTY_H_
#define STARTUP_BORROWED_PROPERTY_H_

#include <string>
#include <string_view>

class BorrowedProperty {
 public:
  // Remembers gChain.currentProperty; the first living guard remembers it
  // as the user's property.
  BorrowedProperty();
  // Makes the property current again that was current when it was made.
  ~BorrowedProperty();
  BorrowedProperty(const BorrowedProperty&) = delete;
  BorrowedProperty& operator=(const BorrowedProperty&) = delete;

  // Makes `property` current (gChain.currentProperty).
  void use(std::string_view property);
  // The property current when the first living guard was made.
  const std::string& userProperty() const;

 private:
  std::string previous_;
};

// While a BorrowedProperty lives: makes the user's property current again.
// Otherwise nothing. The fatal end calls it before it stores the hand-over.
void giveBorrowedPropertyBack();

#endif  // STARTUP_BORROWED_PROPERTY_H_
