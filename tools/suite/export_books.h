// The books of one group as suite export sees them: what it reads from the
// transaction, ledger and property files (Books), and what it makes of
// that for the formats it writes (Export): one document per posted check,
// receipt, returned check or miscellaneous receipt, the opening balances
// the ledger holds without transactions, the closing balance of every
// account per property, and the problems found on the way.
//
// Amounts are whole cents, summed as integers. A posting's cents are
// signed the way an accounting journal signs them: a debit positive, a
// credit negative. The ledger's account records keep their balances signed
// by class instead (a debit raises assets and expenses, a credit raises
// liabilities, equity and income), so a balance moves between the two by
// the class sign.
#ifndef TOOLS_SUITE_EXPORT_BOOKS_H_
#define TOOLS_SUITE_EXPORT_BOOKS_H_

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A calendar day. Dates of the files are MMDDYY; their years follow the
// window of records/dates.h (50 to 99 are 1950 to 1999, 00 to 49 are 2000
// to 2049), so days order by the calendar across the century.
struct Day {
  int year = 0;
  int month = 0;
  int day = 0;
  auto operator<=>(const Day&) const = default;
};

// The day of a valid MMDDYY date; nothing for any other text.
std::optional<Day> dayOfStoredDate(std::string_view mmddyy);
// The day of a date given on the command line: MMDDYY (as stored) or
// YYYY-MM-DD, a real calendar date; nothing for any other text.
std::optional<Day> dayOfArgument(std::string_view text);
// YYYY-MM-DD.
std::string isoDate(const Day& day);

// A property id as it is compared: cut to the 10 characters a key holds
// and without trailing blanks, so "MAPLE" of a transaction and "MAPLE     "
// of an account record's key are the same property.
std::string propertyId(std::string_view text);

// One transaction record, its ten fields as stored.
struct TransactionRecord {
  int file = 0;             // which transaction file (Books::transactionFiles)
  std::int32_t id = 0;      // its record id: entry order within the file
  std::string account;      // 1
  std::string source;       // 2 "CD" or "CR"
  std::string name;         // 3 payee or tenant
  std::string side;         // 4 "D" debit, anything else credit (as the posting engine reads it)
  std::string description;  // 5
  std::string date;         // 6 MMDDYY
  std::string property;     // 7
  std::string checkNumber;  // 8
  std::string amount;       // 9 this posting
  std::string checkAmount;  // 10 the whole check or receipt

  bool isDebit() const { return side == "D"; }
  // The amount in journal sign: positive for a debit, negative for a credit.
  // Only for a record whose amount reads (readCents).
  std::int64_t signedCents() const;
};

// An account number of the group: its name in the chart of accounts and
// its class by the ledger definition.
struct Account {
  std::string name;          // empty when the chart has no such account
  char accountClass = '\0';  // 'A', 'L', 'Q', 'I', 'E', or '\0' for none
};

// A property's account record (ledger index 2).
struct AccountRecord {
  std::string property;     // propertyId of the key's first 10 characters
  std::string account;      // the rest of the key
  std::string balance;      // field 2, an amount text signed by class
  std::string lastPosting;  // field 29, MMDDYY
};

// Everything the export reads of a group.
struct Books {
  char group = 0;
  std::string groupName;
  // The transaction files read, by the names shown in messages, oldest
  // first; every transaction record names its file by position here.
  std::vector<std::string> transactionFiles;
  std::map<std::string, std::string> properties;  // property id -> name
  // Every account number met in the chart, the account records or the
  // transactions, with its class.
  std::map<std::string, Account> accounts;
  std::vector<AccountRecord> accountRecords;
  // File by file in the order above, each in entry order.
  std::vector<TransactionRecord> transactions;
};

// What to export.
struct Selection {
  std::optional<Day> from;  // first day, inclusive; none: from the start
  std::optional<Day> to;    // last day, inclusive; none: to the end
  std::string property;     // one property id; empty: every property
};

// The selection in words, for headings: "group a, NORTH SHORE APARTMENTS,
// from 1999-12-01 to 2000-01-31, property MAPLE (MAPLE TOWERS)".
std::string describeSelection(const Books& books, const Selection& selection);

// Postings that no account of the chart takes.
enum class Special {
  kNone,
  kOpeningBalances,  // the other side of the opening balances
  kSuspense,         // the difference of a document that does not balance
};

struct Posting {
  std::string account;  // empty for a special posting
  std::string property;
  std::int64_t cents = 0;  // journal sign
  Special special = Special::kNone;
};

// One posted document: every transaction record a check, a receipt, a
// returned check or a miscellaneous receipt wrote (within the selected
// property), or the opening balances of one property.
struct Document {
  Day date;
  bool opening = false;
  std::string source;  // "CD" or "CR"; empty for opening balances
  std::string number;  // the check number
  std::string name;    // payee or tenant
  // The description every record of the document shares, when it says
  // more than the name ("NSF CHECK"); else empty.
  std::string note;
  // One posting per account and property, in the order the records first
  // name them; the suspense postings of an unbalanced document last.
  std::vector<Posting> postings;
  std::vector<const TransactionRecord*> records;  // in entry order
  // Where the document does not balance: per property, its debits and
  // credits (positive cents both).
  struct Imbalance {
    std::string property;
    std::int64_t debits = 0;
    std::int64_t credits = 0;
  };
  std::vector<Imbalance> imbalances;
};

// The balance of one account of one property at the end of the range.
struct Balance {
  std::string property;
  std::string account;  // empty for a special one
  Special special = Special::kNone;
  std::int64_t cents = 0;  // journal sign: positive a debit balance
};

struct Export {
  // The opening balances (one document per property that has any) first,
  // then the documents of the range by date; documents of one day in entry
  // order.
  std::vector<Document> documents;
  // By property, then the accounts by number, then the special ones: every
  // account with a balance or a posting in the range.
  std::vector<Balance> balances;
  // Each problem found, in words for the user.
  std::vector<std::string> problems;
};

// Groups the transaction records into documents and works out the opening
// and closing balances of the selection. A document is a run of records in
// entry order of one file with the same source, check number, date and
// name; a run that has balanced at its check amount (field 10) ends there,
// so two checks to one payee on one day stay two documents. The opening
// balance of an account is what the ledger's account record holds less
// every posting dated on or after the first day (all postings without a
// first day), so opening and postings together come to the ledger's
// balance. Problems: records without a valid date or whose amount is more
// than an amount holds (left out), check amounts more than an amount holds
// (the run of such a record ends only where another document begins),
// account records whose balance is more than an amount holds (no opening
// balance), accounts in no class (their postings never reached the ledger,
// and they get no opening balance), postings to an account a property has
// no record of, and documents that do not balance per property (their
// difference is posted to the suspense account, so what is written still
// balances). An amount is never guessed at.
// The result points into `books`, which must outlive it.
Export buildExport(const Books& books, const Selection& selection, std::string_view today);

// The class sign: +1 for assets and expenses, -1 for the other classes.
int classSign(char accountClass);

#endif  // TOOLS_SUITE_EXPORT_BOOKS_H_
