#include "tools/suite/export_books.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <utility>

#include "records/dates.h"
#include "records/layouts.h"
#include "records/file_fault.h"
#include "records/numbers.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool allDigits(std::string_view text) { return std::all_of(text.begin(), text.end(), isDigit); }

int number(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

std::optional<Day> realDay(int year, int month, int day) {
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return std::nullopt;
  return Day{year, month, day};
}

// The records of one property and account, as a key of the maps below.
using PropertyAccount = std::pair<std::string, std::string>;

// --- Documents -------------------------------------------------------------

// Does the record continue the document of `first`? Records of one
// document share their file, source, check number, date and name.
bool sameDocument(const TransactionRecord& first, const TransactionRecord& r) {
  return r.file == first.file && r.source == first.source && r.checkNumber == first.checkNumber &&
         r.date == first.date && r.name == first.name;
}

// The runs of the usable records that make the documents, each a list of
// indexes into `records`. A run ends where a record of another document
// follows, or where it has balanced at its check amount and a record with
// an amount follows: a posting of 0.00 (a receipt line typed as 0.00)
// still belongs to the document before it. A check amount that does not
// read ends no run.
std::vector<std::vector<std::size_t>> documentRuns(const std::vector<TransactionRecord>& records,
                                                   const std::vector<bool>& usable) {
  std::vector<std::vector<std::size_t>> runs;
  std::int64_t debits = 0;
  std::int64_t credits = 0;
  std::int64_t whole = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (!usable[i]) continue;
    const TransactionRecord& r = records[i];
    const std::int64_t cents = r.signedCents();
    const bool complete = debits == credits && debits == whole && debits != 0;
    if (runs.empty() || !sameDocument(records[runs.back().front()], r) ||
        (complete && cents != 0)) {
      runs.emplace_back();
      debits = credits = 0;
      whole = readCents(r.checkAmount).value_or(0);
    }
    runs.back().push_back(i);
    (cents >= 0 ? debits : credits) += cents >= 0 ? cents : -cents;
  }
  return runs;
}

// One posting per account and property, in the order the records first
// name them.
void addPosting(std::vector<Posting>& postings, const TransactionRecord& r) {
  const std::string property = propertyId(r.property);
  for (Posting& p : postings) {
    if (p.account == r.account && p.property == property) {
      p.cents += r.signedCents();
      return;
    }
  }
  postings.push_back(Posting{r.account, property, r.signedCents(), Special::kNone});
}

// A document of the records of the run that lie in the selected property
// (all of them for every property); nothing when none does.
std::optional<Document> documentOf(const std::vector<TransactionRecord>& records,
                                   const std::vector<std::size_t>& run,
                                   const std::string& property) {
  Document doc;
  for (std::size_t i : run) {
    const TransactionRecord& r = records[i];
    if (!property.empty() && propertyId(r.property) != property) continue;
    doc.records.push_back(&r);
    addPosting(doc.postings, r);
  }
  if (doc.records.empty()) return std::nullopt;
  const TransactionRecord& first = *doc.records.front();
  doc.date = *dayOfStoredDate(first.date);
  doc.source = first.source;
  doc.number = first.checkNumber;
  doc.name = first.name;
  const bool shared =
      std::all_of(doc.records.begin(), doc.records.end(),
                  [&](const TransactionRecord* r) { return r->description == first.description; });
  if (shared && first.description != first.name) doc.note = first.description;
  return doc;
}

// Debits and credits per property; where they differ the document gets a
// posting of the difference to the suspense account.
void balanceDocument(Document& doc) {
  std::map<std::string, Document::Imbalance> sides;
  for (const TransactionRecord* r : doc.records) {
    Document::Imbalance& s = sides[propertyId(r->property)];
    const std::int64_t cents = r->signedCents();
    (cents >= 0 ? s.debits : s.credits) += cents >= 0 ? cents : -cents;
  }
  for (auto& [property, s] : sides) {
    if (s.debits == s.credits) continue;
    s.property = property;
    doc.imbalances.push_back(s);
    doc.postings.push_back(Posting{"", property, s.credits - s.debits, Special::kSuspense});
  }
}

std::string describe(const Document& doc) {
  std::string text = doc.source + " " + (doc.number.empty() ? "without number" : doc.number) +
                     " of " + isoDate(doc.date);
  if (!doc.name.empty()) text += " (" + doc.name + ")";
  return text;
}

// --- Balances --------------------------------------------------------------

class Builder {
 public:
  Builder(const Books& books, const Selection& selection, std::string_view today)
      : books_(books), selection_(selection), today_(today) {}

  Export run() {
    std::vector<bool> usable = usableRecords();
    std::vector<Document> documents;
    for (const auto& run : documentRuns(books_.transactions, usable)) {
      std::optional<Document> doc = documentOf(books_.transactions, run, selection_.property);
      if (!doc) continue;
      noteMovements(*doc);
      if (!inRange(doc->date)) continue;
      balanceDocument(*doc);
      for (const Document::Imbalance& s : doc->imbalances) {
        out_.problems.push_back("unbalanced document " + describe(*doc) + ", property " +
                                s.property + ": debits " + centsToText(s.debits) + ", credits " +
                                centsToText(s.credits) +
                                "; the difference is posted to the suspense account");
      }
      documents.push_back(std::move(*doc));
    }
    std::stable_sort(documents.begin(), documents.end(),
                     [](const Document& a, const Document& b) { return a.date < b.date; });
    noteAccountProblems();

    const Day openingDay = openingDate(documents);
    std::vector<Document> openings = openingDocuments(openingDay);
    for (Document& doc : openings) out_.documents.push_back(std::move(doc));
    for (Document& doc : documents) out_.documents.push_back(std::move(doc));
    closingBalances();
    return std::move(out_);
  }

 private:
  bool selected(const std::string& property) const {
    return selection_.property.empty() || property == selection_.property;
  }
  bool inRange(const Day& day) const {
    return (!selection_.from || day >= *selection_.from) &&
           (!selection_.to || day <= *selection_.to);
  }
  char classOf(const std::string& account) const {
    auto it = books_.accounts.find(account);
    return it == books_.accounts.end() ? '\0' : it->second.accountClass;
  }

  // Which records have a valid date and an amount that reads; the others
  // are named and left out. A check amount that does not read is named.
  std::vector<bool> usableRecords() {
    std::vector<bool> usable;
    for (const TransactionRecord& r : books_.transactions) {
      const bool dated = dayOfStoredDate(r.date).has_value();
      const bool amounted = readCents(r.amount).has_value();
      usable.push_back(dated && amounted);
      if (!selected(propertyId(r.property))) continue;
      const std::string record = "transaction record " + std::to_string(r.id) + " of " +
                                 books_.transactionFiles[static_cast<std::size_t>(r.file)];
      if (!dated) {
        out_.problems.push_back(record + " has no valid date (\"" + r.date + "\") and is left out");
      } else if (!amounted) {
        out_.problems.push_back(unreadableAmountDetail(record, r.amount) + "; it is left out");
      } else if (!readCents(r.checkAmount)) {
        out_.problems.push_back(unreadableAmountDetail("the check amount of " + record,
                                                       r.checkAmount));
      }
    }
    return usable;
  }

  // What each account of each property moved on or after the first day
  // (for the opening balances), and which accounts the postings name.
  void noteMovements(const Document& doc) {
    const bool later = !selection_.from || doc.date >= *selection_.from;
    for (const Posting& p : doc.postings) {
      if (later) laterMovement_[{p.property, p.account}] += p.cents;
      posted_.insert({p.property, p.account});
    }
  }

  void noteAccountProblems() {
    std::set<PropertyAccount> recorded;
    for (const AccountRecord& a : books_.accountRecords) recorded.insert({a.property, a.account});
    std::set<std::string> unclassified;
    for (const auto& [property, account] : posted_) {
      if (classOf(account) == '\0') {
        unclassified.insert(account);
      } else if (!recorded.contains({property, account})) {
        out_.problems.push_back("property " + property + " has postings to account " + account +
                                " but no account record of it in the ledger");
      }
    }
    for (const std::string& account : unclassified) {
      out_.problems.push_back("account " + account +
                              " lies in no class of the ledger definition: its postings never "
                              "reached the ledger's account records");
    }
  }

  // The first day when one is given; else the day of the first document;
  // else the day of the ledger's last posting, which its balances stand at,
  // or today: but never after the last day of the range.
  Day openingDate(const std::vector<Document>& documents) const {
    if (selection_.from) return *selection_.from;
    if (!documents.empty()) return documents.front().date;
    std::optional<Day> last;
    for (const AccountRecord& a : books_.accountRecords) {
      std::optional<Day> day = dayOfStoredDate(a.lastPosting);
      if (selected(a.property) && day && (!last || *day > *last)) last = day;
    }
    const Day day = last ? *last : dayOfStoredDate(today_).value_or(Day{2000, 1, 1});
    return selection_.to && *selection_.to < day ? *selection_.to : day;
  }

  // Per property, the accounts whose ledger balance is not made by the
  // postings from the first day on, and the balancing opening equity.
  std::vector<Document> openingDocuments(const Day& day) {
    std::map<std::string, Document> byProperty;
    for (const AccountRecord& a : books_.accountRecords) {
      const char accountClass = classOf(a.account);
      if (!selected(a.property) || accountClass == '\0') continue;
      const std::optional<Cents> balance = readCents(a.balance);
      if (!balance) {
        out_.problems.push_back(
            unreadableAmountDetail("the balance of account " + a.account + " of property " +
                                       a.property + " in the ledger",
                                   a.balance) +
            "; it gets no opening balance");
        continue;
      }
      auto later = laterMovement_.find({a.property, a.account});
      const std::int64_t moved = later == laterMovement_.end() ? 0 : later->second;
      const std::int64_t opening = classSign(accountClass) * *balance - moved;
      if (opening == 0) continue;
      Document& doc = byProperty[a.property];
      doc.postings.push_back(Posting{a.account, a.property, opening, Special::kNone});
    }
    std::vector<Document> documents;
    for (auto& [property, doc] : byProperty) {
      std::sort(doc.postings.begin(), doc.postings.end(),
                [](const Posting& a, const Posting& b) { return a.account < b.account; });
      std::int64_t total = 0;
      for (const Posting& p : doc.postings) total += p.cents;
      if (total != 0) {
        doc.postings.push_back(Posting{"", property, -total, Special::kOpeningBalances});
      }
      doc.date = day;
      doc.opening = true;
      doc.name = "opening balances";
      documents.push_back(std::move(doc));
    }
    return documents;
  }

  // Every posting of the documents written, opening balances included,
  // summed per property and account.
  void closingBalances() {
    std::map<std::tuple<std::string, Special, std::string>, std::int64_t> sums;
    for (const Document& doc : out_.documents) {
      for (const Posting& p : doc.postings) sums[{p.property, p.special, p.account}] += p.cents;
    }
    for (const auto& [key, cents] : sums) {
      const auto& [property, special, account] = key;
      out_.balances.push_back(Balance{property, account, special, cents});
    }
  }

  const Books& books_;
  const Selection& selection_;
  std::string_view today_;
  Export out_;
  std::map<PropertyAccount, std::int64_t> laterMovement_;
  std::set<PropertyAccount> posted_;
};

}  // namespace

std::optional<Day> dayOfStoredDate(std::string_view mmddyy) {
  if (!isValidDate(mmddyy)) return std::nullopt;
  return Day{fullYear(number(mmddyy.substr(4, 2))), number(mmddyy.substr(0, 2)),
             number(mmddyy.substr(2, 2))};
}

std::optional<Day> dayOfArgument(std::string_view text) {
  if (text.size() == 6 && allDigits(text)) return dayOfStoredDate(text);
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  std::string_view year = text.substr(0, 4), month = text.substr(5, 2), day = text.substr(8, 2);
  if (!allDigits(year) || !allDigits(month) || !allDigits(day)) return std::nullopt;
  return realDay(number(year), number(month), number(day));
}

std::string isoDate(const Day& day) {
  auto two = [](int n) {
    return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
  };
  std::string year = std::to_string(day.year);
  while (year.size() < 4) year.insert(year.begin(), '0');
  return year + "-" + two(day.month) + "-" + two(day.day);
}

std::string propertyId(std::string_view text) {
  std::string id(text.substr(0, layout::kPropertyKeyWidth));
  while (!id.empty() && id.back() == ' ') id.pop_back();
  return id;
}

std::string describeSelection(const Books& books, const Selection& selection) {
  std::string text = "group " + std::string(1, books.group);
  if (!books.groupName.empty()) text += ", " + books.groupName;
  if (selection.from && selection.to) {
    text += ", from " + isoDate(*selection.from) + " to " + isoDate(*selection.to);
  } else if (selection.from) {
    text += ", from " + isoDate(*selection.from) + " on";
  } else if (selection.to) {
    text += ", up to " + isoDate(*selection.to);
  } else {
    text += ", all dates";
  }
  if (!selection.property.empty()) {
    text += ", property " + selection.property;
    auto named = books.properties.find(selection.property);
    if (named != books.properties.end() && !named->second.empty()) {
      text += " (" + named->second + ")";
    }
  }
  return text;
}

std::int64_t TransactionRecord::signedCents() const {
  const std::int64_t cents = textToCents(amount);
  return isDebit() ? cents : -cents;
}

int classSign(char accountClass) { return accountClass == 'A' || accountClass == 'E' ? 1 : -1; }

Export buildExport(const Books& books, const Selection& selection, std::string_view today) {
  return Builder(books, selection, today).run();
}
