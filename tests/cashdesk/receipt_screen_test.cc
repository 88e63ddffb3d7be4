/*
 * Runs the cash desk program in a screen session over a data set made from receipts.json, and
 * reads the files it leaves behind. The data set must exist before a batch is written or the
 * program started, and the session before keys are sent. Every longer dialogue is built from
 * step(), which ties each key press to the prompt that must answer it. The tests read the files
 * after leave() has seen the program exit.
 */
#include "tests/cashdesk/receipt_screen_test.h"

#include "keyedfile/keyed_file.h"
#include "posting/posting_keys.h"
#include "receipts/receipt_batch.h"
#include "records/records.h"

namespace receiptscreen {

// Later pieces overwrite earlier ones: with "J - 4090 - MISCELLANEOUS INCOME" at 0 and "$0.00" at
// 26 the row ends in "MISCELLANEOUS I$0.00". Empty text is skipped, so it adds no padding that a
// trimmed screen row would lack.
std::string rowOf(const std::vector<std::pair<int, std::string>>& placed) {
  std::string row;
  for (const auto& [column, text] : placed) {
    if (text.empty()) continue;
    // replace() throws when the column lies beyond the end, so a short row is padded first; a
    // longer one is never cut.
    if (row.size() < static_cast<size_t>(column)) row.resize(static_cast<size_t>(column), ' ');
    row.replace(static_cast<size_t>(column), text.size(), text);
  }
  return row;
}

// A test may call this again to give each of its cases an undamaged data set.
void ReceiptScreenTest::SetUp() {
  data_ = std::make_unique<startuptest::DataSet>(FIXTURES_DIR "/receipts.json");
  ASSERT_TRUE(data_->ok()) << data_->why();
}

void ReceiptScreenTest::writeBatch(const std::vector<BatchEntrySpec>& entries, bool marked,
                                   bool nsf) {
  kf::KeyedFile batch;
  const std::string path = data_->file("receipta.fle");
  // The nsf choice counts only for a marked batch; an unmarked one is a bare new file.
  if (marked) {
    ASSERT_EQ(makeFreshBatch(batch, path, nsf ? BatchKind::kNsfChecks : BatchKind::kTenantReceipts),
              kf::kOk);
  } else {
    ASSERT_EQ(batch.create(path), kf::kOk);
  }
  for (const BatchEntrySpec& e : entries) {
    FieldTable r;
    for (const auto& [field, text] : e.fields) r.set(field, text);
    const std::string record = packReceipt(r);
    ASSERT_EQ(batch.add(kReceiptIndex, keyOfReceipt(r), e.tenantId, record.data(),
                        static_cast<int>(record.size())),
              kf::kOk);
  }
  ASSERT_EQ(batch.close(), kf::kOk);
}

void ReceiptScreenTest::start(const std::string& printer) {
  session_ = std::make_unique<screentest::ScreenSession>();
  ASSERT_TRUE(
      session_->start({.program = CASHDESK_PROGRAM,
                       .workingDirectory = data_->path(),
                       .env = {{"PRN", printer.empty() ? data_->file(kPrintedFile) : printer}}}))
      << session_->error();
  ASSERT_TRUE(session_->waitForText(kMenuPrompt, kPromptRow)) << session_->screen().text();
}

// The count is taken before the keys go out, because a refused key brings back the same question:
// text still standing from before must not pass for the answer. The text must be both written anew
// and visible, on the given row unless that is kAnyRow.
void ReceiptScreenTest::step(std::string_view keys, std::string_view text, int row) {
  ASSERT_TRUE(session_->waitForKeyWait()) << "the program is still busy\n"
                                          << session_->screen().text();
  const int before = session_->timesWritten(text);
  session_->send(keys);
  ASSERT_TRUE(session_->waitUntil([&](const screentest::Screen& s) {
    if (session_->timesWritten(text) <= before) return false;
    return row == kAnyRow ? s.contains(text) : s.trimmedRow(row).find(text) != std::string::npos;
  })) << "waiting for \""
      << text << "\"\n"
      << session_->screen().text();
}

// Waits for the row, since other rows may still be changing when step() has seen its prompt. The
// whole trimmed row must match, so empty text demands a blank row.
void ReceiptScreenTest::expectRow(int row, const std::string& text) {
  EXPECT_TRUE(session_->waitUntil([&](const screentest::Screen& s) {
    return s.trimmedRow(row) == text;
  })) << "row "
      << row << " should read \"" << text << "\"\n"
      << session_->screen().text();
}

std::string ReceiptScreenTest::reversed(int row) { return session_->screen().reversedText(row); }

void ReceiptScreenTest::leave() {
  ASSERT_TRUE(session_->waitForKeyWait()) << session_->screen().text();
  session_->send(kReturn);
  auto status = session_->waitForExit();
  ASSERT_TRUE(status.has_value()) << "the program did not end\n" << session_->screen().text();
  EXPECT_TRUE(status->exited) << "killed by signal " << status->signal;
  // An exit code of 1 is the expected ending here.
  EXPECT_EQ(status->code, 1);
  std::string why;
  EXPECT_TRUE(session_->terminalRestored(&why)) << why;
}

void ReceiptScreenTest::beginBatch() {
  step("A", kCashQuestion);
  step(kReturn, kPropertyQuestion);
}

// Starts at the property question and ends in the letter loop, balanced or not. An empty amount
// sends Return alone, which takes the bracketed amount due.
void ReceiptScreenTest::enterReceipt(std::string_view name, std::string_view check,
                                     std::string_view due, std::string_view amount) {
  step(kReturn, kNameQuestion);
  step(std::string(name) + std::string(kReturn), kConfirmQuestion);
  step("Y", kCheckNumberQuestion);
  step(std::string(check) + std::string(kReturn), "Enter Check Amount: [" + std::string(due) + "]");
  step(std::string(amount) + std::string(kReturn), kLetterQuestion);
}

// The receipt must balance first, or Return is refused and the add question never comes.
void ReceiptScreenTest::addReceipt(std::string_view more, std::string_view next) {
  step(kReturn, kAddQuestion);
  step("Y", kMoreQuestion);
  step(more, next);
}

std::string ReceiptScreenTest::tenant(std::string_view key, std::int32_t id) const {
  return data_->entry("tenanta.fle", 1, key, id);
}

std::vector<std::string> ReceiptScreenTest::account(std::string_view number) const {
  const std::string record = data_->entry("ledgera.fle", 2, accountKey("MAPLE", number));
  return {std::string(fieldAt(record, 1)), std::string(fieldAt(record, 2)),
          std::string(fieldAt(record, 29))};
}

std::vector<std::vector<std::string>> ReceiptScreenTest::transactions() const {
  std::vector<std::vector<std::string>> all;
  for (const screentest::Entry& e : screentest::readIndex(file("transa.fle"), 1)) {
    // A wrong field count is reported, yet the record still joins the list for comparison.
    EXPECT_EQ(countFields(e.data), 10) << "transaction " << e.recordId;
    std::vector<std::string> fields;
    for (int i = 1; i <= 10; ++i) fields.emplace_back(fieldAt(e.data, i));
    all.push_back(fields);
  }
  return all;
}

std::vector<screentest::Entry> ReceiptScreenTest::batchEntries(int index) const {
  return screentest::readIndex(file("receipta.fle"), index);
}

void ReceiptScreenTest::expectGolden(const std::string& bytes, std::string_view name) const {
  golden::expectGolden(bytes, std::string(GOLDEN_DIR "/") + std::string(name));
}

}  // namespace receiptscreen
