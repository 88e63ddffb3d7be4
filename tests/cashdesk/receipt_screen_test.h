// The frame of cashdesk's receipt screen tests: a data set made by suite
// init from fixtures/receipts.json (receipt batches written into it where a
// test starts from one), cashdesk running on it in a pseudo-terminal with
// its printer going to a file, the steps of a dialogue, and what the files
// hold afterwards.
#ifndef TESTS_CASHDESK_RECEIPT_SCREEN_TEST_H_
#define TESTS_CASHDESK_RECEIPT_SCREEN_TEST_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/harness/data_set.h"
#include "tests/harness/printed_output.h"
#include "tests/harness/screen_session.h"

namespace receiptscreen {

inline constexpr int kPromptRow = 21;
inline constexpr int kMessageRow = 23;
inline constexpr std::string_view kReturn = screentest::keys::kReturn;
inline constexpr std::string_view kMenuPrompt = "Enter Desired Selection or <Return> to end:";
inline constexpr std::string_view kCashQuestion =
    "Enter account to post cash to or <Return> for common acct:";
inline constexpr std::string_view kPropertyQuestion =
    "Enter property name or <Return> for current:";
inline constexpr std::string_view kNameQuestion = "Enter Name or <Return> to end:";
inline constexpr std::string_view kConfirmQuestion =
    "Enter <Y>es if correct, <N>ext, <P>rev, or <Return> to quit:";
inline constexpr std::string_view kCheckNumberQuestion = "Enter Check Number or <Return> to end:";
inline constexpr std::string_view kLetterQuestion = "Enter Letter to change or <Return> if done:";
inline constexpr std::string_view kAddQuestion = "Enter 'Y' to add entry or 'N' to quit:";
inline constexpr std::string_view kMoreQuestion = "Enter 'Y' to enter more or <Return> to end:";
inline constexpr std::string_view kDeviceQuestion =
    "Enter <S>creen, <P>rinter, <C>ontinuous, or <Return> to end:";
inline constexpr std::string_view kEntryQuestion =
    "Enter <N>ext, <P>rev, <C>hange, <D>elete, or <Return> to quit:";
inline constexpr std::string_view kSlipQuestion = "Do you want to print a deposit slip? (Y/N)";
inline constexpr std::string_view kPostQuestion = "Do you want to post the entries ? (Y/N)";
inline constexpr std::string_view kPressReturn = "Press <Return> to continue:";
inline constexpr char kToday[] = "122226";
inline constexpr char kPrintedFile[] = "printed.txt";

using Fields = std::map<int, std::string>;

// A row of the screen from texts placed at their columns.
std::string rowOf(const std::vector<std::pair<int, std::string>>& placed);

// A receipt to write into a batch file: its tenant's record id and fields
// (1 name, 2 check number, 3 amount, 4 to 19 the lines; 13 the property).
struct BatchEntrySpec {
  std::int32_t tenantId;
  Fields fields;
};

class ReceiptScreenTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // A batch file at receipta.fle: marked as a receipt or NSF batch of this
  // program, or (marked false) as another program leaves it.
  void writeBatch(const std::vector<BatchEntrySpec>& entries, bool marked = true, bool nsf = false);

  // Starts cashdesk and waits for its menu; its printer is the file
  // printed.txt of the data set, or the destination given.
  void start(const std::string& printer = "");
  // Sends the keys and waits until the text has been written once more
  // than before and stands on the row (kAnyRow: anywhere).
  static constexpr int kAnyRow = -1;
  void step(std::string_view keys, std::string_view text, int row = kPromptRow);
  // Waits until the row reads exactly `text` (trailing blanks aside).
  void expectRow(int row, const std::string& text);
  // The reverse-video text of a row now.
  std::string reversed(int row);
  // Return at the menu and the run's normal end.
  void leave();

  // Menu choice A with the common cash account, up to the property
  // question of the first receipt.
  void beginBatch();
  // One receipt from the property question (Return: the current one) to
  // the letter question: the tenant found by name and confirmed, the check
  // number, and the amount (empty: the amount due in brackets, which is
  // `due`).
  void enterReceipt(std::string_view name, std::string_view check, std::string_view due,
                    std::string_view amount = "");
  // Return at the letter question, Y to add, and then `more` ("Y" or
  // Return) at the question whether to enter more, waiting for `next`.
  void addReceipt(std::string_view more, std::string_view next);

  // What the files hold afterwards.
  std::string file(std::string_view name) const { return data_->file(name); }
  std::string tenant(std::string_view key, std::int32_t id) const;
  // Fields 1, 2 and 29 of an account of MAPLE.
  std::vector<std::string> account(std::string_view number) const;
  // Fields 1 to 10 of every transaction.
  std::vector<std::vector<std::string>> transactions() const;
  std::vector<screentest::Entry> batchEntries(int index = 1) const;
  std::string printed() const { return golden::readFile(data_->file(kPrintedFile)); }
  // Compares printed bytes with the golden file of this folder.
  void expectGolden(const std::string& bytes, std::string_view name) const;

  std::unique_ptr<startuptest::DataSet> data_;
  std::unique_ptr<screentest::ScreenSession> session_;
};

}  // namespace receiptscreen

#endif  // TESTS_CASHDESK_RECEIPT_SCREEN_TEST_H_
