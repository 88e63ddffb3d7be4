// What the export tests share: a data set made by suite init and posted to
// through the posting engine, each document as the programs write it (a
// check as paydesk's check posting does, a receipt as cashdesk's receipt
// posting does), and a small reader of CSV text.
#ifndef TOOLS_SUITE_EXPORT_TEST_SUPPORT_H_
#define TOOLS_SUITE_EXPORT_TEST_SUPPORT_H_

#include <memory>
#include <string>
#include <vector>

#include "keyedfile/keyed_file.h"
#include "posting/posting.h"

namespace exporttest {

// One distribution line of a check, or one credited line of a receipt.
struct Line {
  std::string account;
  std::string amount;
  std::string description;
  std::string property;
};

struct Check {
  std::string date;  // the posting date MMDDYY
  std::string number;
  std::string payee;
  std::string vendor;  // empty for a payee outside the vendor file
  std::vector<Line> lines;
};

struct Receipt {
  std::string date;
  std::string property;
  std::string tenant;
  std::string number;
  std::string amount;       // the check, debited to cash
  std::vector<Line> lines;  // credited; description and property unused
  std::int32_t tenantId = 1;
};

// The group's ledger, transaction and check history files of a data set,
// open while the poster lives (so nothing else may use them meanwhile).
class Poster {
 public:
  explicit Poster(const std::string& dir, char group = 'a');
  ~Poster();
  Poster(const Poster&) = delete;
  Poster& operator=(const Poster&) = delete;

  // Check posting: per line the credit first (cash, or accounts payable
  // in the accounts payable posting), then the debit (the line's account,
  // or accounts payable for a check posted to accounts payable before);
  // the vendor's check history in the check posting. One unit of work.
  enum class Mode { kPayables, kCash, kCashAfterPayables };
  void postCheck(const Check& check, Mode mode);
  // Receipt posting: cash debited with the check, the tenant's check
  // history, each line credited; descriptions are the tenant's name.
  void postReceipt(const Receipt& receipt);
  // The reversal of a returned (NSF) tenant check: cash credited, each
  // line debited, all described "NSF CHECK", and a negative entry in the
  // tenant's check history.
  void postReturnedCheck(const Receipt& receipt);
  // A miscellaneous receipt (cash debited, the account credited) or, with
  // `returned`, its reversal for a check that came back unpaid.
  void postMiscReceipt(const std::string& date, const std::string& property,
                       const std::string& payer, const std::string& description,
                       const std::string& number, const std::string& account,
                       const std::string& amount, bool returned = false);
  // One transaction record and its account posting, alone: a document
  // that does not balance.
  void postOneRecord(const TransactionFields& fields);

  static constexpr const char* kCash = "1010";
  static constexpr const char* kPayables = "2010";

 private:
  void post(const TransactionFields& fields);

  kf::KeyedFile ledger_;
  kf::KeyedFile trans_;
  kf::KeyedFile vchecks_;
  kf::KeyedFile tchecks_;
};

// The rows of RFC 4180 text with CR LF line ends, each a list of fields;
// fails the test where the text breaks the rules.
std::vector<std::vector<std::string>> readCsv(const std::string& text);

}  // namespace exporttest

#endif  // TOOLS_SUITE_EXPORT_TEST_SUPPORT_H_
