// The trial balance form: a heading, then one line per account of each
// property with its balance at the end of the range in the debit or the
// credit column, the property's totals after its accounts, and the
// problems found at the end.
//
//   property    account            debit           credit  name
//   MAPLE       1010            44791.21                   CASH IN BANK
//   MAPLE       total           44911.21         44911.21
#include <algorithm>

#include "records/numbers.h"
#include "tools/suite/export_text.h"
#include "tools/suite/export_writers.h"

namespace {

constexpr std::size_t kPropertyWidth = 10;
constexpr std::size_t kAmountWidth = 15;

std::string nameOf(const Books& books, const Balance& b) {
  if (b.special == Special::kOpeningBalances) return "opening balances";
  if (b.special == Special::kSuspense) return "suspense";
  auto account = books.accounts.find(b.account);
  return account == books.accounts.end() ? "" : utf8Text(account->second.name);
}

void writeLine(std::ostream& out, const std::string& property, const std::string& account,
               std::size_t accountWidth, const std::string& debit, const std::string& credit,
               const std::string& name) {
  std::string line = padRight(property, kPropertyWidth) + "  " + padRight(account, accountWidth) +
                     padLeft(debit, kAmountWidth) + "  " + padLeft(credit, kAmountWidth);
  if (!name.empty()) line += "  " + name;
  while (!line.empty() && line.back() == ' ') line.pop_back();
  out << line << "\n";
}

}  // namespace

void writeTrialBalance(std::ostream& out, const Books& books, const Selection& selection,
                       const Export& exported) {
  std::size_t accountWidth = std::string_view("account").size();
  for (const Balance& b : exported.balances) {
    accountWidth = std::max(accountWidth, displayWidth(utf8Text(b.account)));
  }
  out << "Trial balance of " << utf8Text(describeSelection(books, selection)) << "\n\n";
  writeLine(out, "property", "account", accountWidth, "debit", "credit", "name");
  for (std::size_t i = 0; i < exported.balances.size();) {
    const std::string& property = exported.balances[i].property;
    std::int64_t debits = 0;
    std::int64_t credits = 0;
    for (; i < exported.balances.size() && exported.balances[i].property == property; ++i) {
      const Balance& b = exported.balances[i];
      const std::string amount = centsToText(b.cents < 0 ? -b.cents : b.cents);
      (b.cents < 0 ? credits : debits) += b.cents < 0 ? -b.cents : b.cents;
      writeLine(out, utf8Text(property), utf8Text(b.account), accountWidth,
                b.cents >= 0 ? amount : "", b.cents < 0 ? amount : "", nameOf(books, b));
    }
    writeLine(out, utf8Text(property), "total", accountWidth, centsToText(debits),
              centsToText(credits), "");
  }
  if (!exported.problems.empty()) out << "\n";
  for (const std::string& problem : exported.problems) {
    out << "Warning. " << utf8Text(problem) << "\n";
  }
}
