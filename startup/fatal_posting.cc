/*
 * Gives the posting engine's operations plain return values by handing each call to its try
 * counterpart and passing a returned fault to reportFault. That report ends the run, so the return
 * statement behind it is reached only without a fault. Results travel back through a local that
 * the try call fills; the functions that add records have none and return a constant.
 */
#include "startup/fatal_posting.h"

#include "startup/run_end.h"

char accountClass(kf::KeyedFile& ledger, char first) {
  char result = kNoClass;
  if (MaybeFault fault = tryAccountClass(ledger, first, &result)) reportFault(*fault);
  return result;
}

kf::Status postToAccount(kf::KeyedFile& ledger, std::string_view account, std::string_view amount,
                         std::string_view property, std::string_view code) {
  // Also carries an outcome that is no fault: an account in no class comes back here as -1, so
  // callers have to look at it.
  kf::Status result = kf::kOk;
  if (MaybeFault fault = tryPostToAccount(ledger, account, amount, property, code, &result)) {
    reportFault(*fault);
  }
  return result;
}

double accountBalance(kf::KeyedFile& ledger, std::string_view account) {
  // The amount stays in whole cents until this last step, where 160000 becomes 1600.00.
  return centsToAmount(accountBalanceInCents(ledger, account));
}

Cents accountBalanceInCents(kf::KeyedFile& ledger, std::string_view account) {
  Cents balance = 0;
  if (MaybeFault fault = tryAccountBalance(ledger, account, &balance)) reportFault(*fault);
  return balance;
}

kf::Status addTransaction(kf::KeyedFile& trans, std::string_view account, std::string_view source,
                          std::string_view name, std::string_view side,
                          std::string_view description, std::string_view date,
                          std::string_view property, std::string_view checkNumber,
                          std::string_view amount, std::string_view checkAmount) {
  // The braces fill the fields by position, and since all ten arguments have one type, a swapped
  // pair would still compile.
  const TransactionFields fields{account, source,   name,        side,   description,
                                 date,    property, checkNumber, amount, checkAmount};
  if (MaybeFault fault = tryAddTransaction(trans, fields)) reportFault(*fault);
  return kf::kOk;
}

kf::Status addVendorCheck(kf::KeyedFile& vchecks, std::string_view vendor, std::string_view date,
                          std::string_view amount, std::string_view number) {
  if (MaybeFault fault = tryAddVendorCheck(vchecks, vendor, date, amount, number))
    reportFault(*fault);
  return kf::kOk;
}

kf::Status addTenantCheck(kf::KeyedFile& tchecks, std::string_view property, std::string_view name,
                          std::string_view date, std::string_view amount, std::string_view number,
                          std::int32_t receiptId) {
  if (MaybeFault fault =
          tryAddTenantCheck(tchecks, property, name, date, amount, number, receiptId)) {
    reportFault(*fault);
  }
  return kf::kOk;
}
