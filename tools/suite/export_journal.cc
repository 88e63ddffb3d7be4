// The journal form. Its syntax is the common ground of hledger and ledger:
//
//   2000-01-03 (1001) ACE HARDWARE | NOTE       date, code, description
//       ; source: CD                           a tag of the transaction
//       expenses:5020 REPAIRS      $120.00  ; property: MAPLE
//       assets:1010 CASH IN BANK  $-120.00  ; property: MAPLE
//
// Two blanks end an account name, ";" starts a comment, "name: value" in a
// comment is a tag whose value ends at a comma, and ":" separates the parts
// of an account name; the texts of the records are made safe for that.
#include <algorithm>
#include <filesystem>
#include <set>
#include <tuple>

#include "records/numbers.h"
#include "tools/suite/export_text.h"
#include "tools/suite/export_writers.h"

namespace {

constexpr const char* kOpeningAccount = "equity:opening balances";
constexpr const char* kSuspenseAccount = "equity:suspense";
constexpr const char* kIndent = "    ";

// The journal's top-level account of each class, and hledger's type code of
// it; in the order the accounts are declared.
struct ClassRoot {
  char accountClass;
  const char* root;
  const char* type;  // nullptr: no type
};
constexpr ClassRoot kRoots[] = {
    {'A', "assets", "A"}, {'L', "liabilities", "L"}, {'Q', "equity", "E"},
    {'I', "income", "R"}, {'E', "expenses", "X"},    {'\0', "unclassified", nullptr},
};

const ClassRoot& rootOf(char accountClass) {
  for (const ClassRoot& r : kRoots) {
    if (r.accountClass == accountClass) return r;
  }
  return kRoots[std::size(kRoots) - 1];
}

int rankOf(char accountClass) { return static_cast<int>(&rootOf(accountClass) - kRoots); }

// A part of an account name: one blank between words, no ":" (which would
// make a sub-account) and no ";" (which would start a comment).
std::string accountPart(std::string_view text) {
  return replaceCharacters(singleSpaced(text), ":;", "-,");
}

// A description: no ";", and nothing at its start that reads as a status
// mark or a code.
std::string descriptionText(std::string_view text) {
  std::string words = replaceCharacters(singleSpaced(text), ";", ",");
  const std::size_t start = words.find_first_not_of("*!( ");
  return start == std::string::npos ? "" : words.substr(start);
}

// A tag value ends at a comma.
std::string tagValue(std::string_view text) {
  return singleSpaced(replaceCharacters(text, ",", " "));
}

std::string codeText(std::string_view number) {
  std::string code = singleSpaced(number);
  std::erase_if(code, [](char c) { return c == '(' || c == ')'; });
  return code;
}

const Account* accountOf(const Books& books, const std::string& number) {
  auto it = books.accounts.find(number);
  return it == books.accounts.end() ? nullptr : &it->second;
}

char classOf(const Books& books, const Posting& p) {
  if (p.special != Special::kNone) return 'Q';
  const Account* account = accountOf(books, p.account);
  return account ? account->accountClass : '\0';
}

std::string accountName(const Books& books, const Posting& p) {
  if (p.special == Special::kOpeningBalances) return kOpeningAccount;
  if (p.special == Special::kSuspense) return kSuspenseAccount;
  const Account* account = accountOf(books, p.account);
  const std::string number = accountPart(p.account);
  std::string name = std::string(rootOf(account ? account->accountClass : '\0').root) + ":" +
                     (number.empty() ? "no account number" : number);
  const std::string words = account ? accountPart(account->name) : "";
  if (!words.empty()) name += " " + words;
  return name;
}

std::string dollars(std::int64_t cents) { return "$" + centsToText(cents); }

void writeHeading(std::ostream& out, const Books& books, const Selection& selection,
                  const Export& exported) {
  out << "; The transactions of " << describeSelection(books, selection) << ".\n";
  out << "; Written by suite export from";
  const char* separator = " ";
  for (const std::string& file : books.transactionFiles) {
    out << separator << utf8Text(std::filesystem::path(file).filename().string());
    separator = ", ";
  }
  out << " and the group's ledger and property files.\n"
      << "; A debit is positive, a credit negative; each posting carries its property as a tag.\n";
  for (const std::string& problem : exported.problems) {
    out << "; Warning. " << utf8Text(problem) << "\n";
  }
  out << "\ncommodity $\n" << kIndent << "format $1000.00\n\ntag property\ntag source\n";
}

// Every account the postings name, declared with its type, by class and
// then by number.
void writeAccounts(std::ostream& out, const Books& books, const Export& exported) {
  std::set<std::tuple<int, Special, std::string, std::string>> declared;
  for (const Document& doc : exported.documents) {
    for (const Posting& p : doc.postings) {
      declared.insert({rankOf(classOf(books, p)), p.special, p.account, accountName(books, p)});
    }
  }
  for (const auto& [rank, special, number, name] : declared) {
    out << "\naccount " << name << "\n";
    if (const char* type = kRoots[rank].type) out << kIndent << "; type: " << type << "\n";
  }
}

void writeDocument(std::ostream& out, const Books& books, const Document& doc,
                   std::size_t nameWidth, std::size_t amountWidth) {
  out << "\n" << isoDate(doc.date);
  const std::string code = codeText(doc.number);
  if (!code.empty()) out << " (" << code << ")";
  std::string description = doc.opening ? doc.name : descriptionText(doc.name);
  const std::string note = descriptionText(doc.note);
  if (!note.empty()) description += description.empty() ? note : " | " + note;
  if (!description.empty()) out << " " << description;
  out << "\n";
  if (!doc.source.empty()) out << kIndent << "; source: " << tagValue(doc.source) << "\n";
  for (const Document::Imbalance& s : doc.imbalances) {
    out << kIndent << "; Does not balance in the transaction file, property "
        << tagValue(s.property) << ", debits " << centsToText(s.debits) << " and credits "
        << centsToText(s.credits) << "; the difference is posted to the suspense account.\n";
  }
  for (const Posting& p : doc.postings) {
    out << kIndent << padRight(accountName(books, p), nameWidth) << "  "
        << padLeft(dollars(p.cents), amountWidth) << "  ; property: " << tagValue(p.property)
        << "\n";
  }
}

}  // namespace

void writeJournal(std::ostream& out, const Books& books, const Selection& selection,
                  const Export& exported) {
  writeHeading(out, books, selection, exported);
  writeAccounts(out, books, exported);
  std::size_t nameWidth = 0;
  std::size_t amountWidth = 0;
  for (const Document& doc : exported.documents) {
    for (const Posting& p : doc.postings) {
      nameWidth = std::max(nameWidth, displayWidth(accountName(books, p)));
      amountWidth = std::max(amountWidth, dollars(p.cents).size());
    }
  }
  for (const Document& doc : exported.documents) {
    writeDocument(out, books, doc, nameWidth, amountWidth);
  }
}
