/*
 * Builds the books a test needs by way of the posting engine, and splits exported CSV text back
 * into fields. A Poster holds the ledger, transaction, vendor check and tenant check files of one
 * group open for its lifetime. Its public calls each turn one document into records, pass them
 * through post() and commit them as one unit of work. Errors show up as test failures and not as
 * return values. readCsv uses none of this state.
 */
#include "tools/suite/export_test_support.h"

#include <gtest/gtest.h>

#include "keyedfile/unit_of_work.h"
#include "records/layouts.h"
#include "records/numbers.h"
#include "records/run_state.h"
#include "records/tenant_layouts.h"
#include "records/vendor_layouts.h"

namespace exporttest {
namespace {

constexpr const char* kDebit = layout::trans::kDebit;
constexpr const char* kCredit = layout::trans::kCredit;
constexpr const char* kDisbursements = layout::trans::kDisbursementsSource;
constexpr const char* kReceipts = layout::trans::kReceiptsSource;

// ASSERT_EQ leaves only this function, so after a failed open the Poster constructor still goes on
// to the next file.
void openFile(kf::KeyedFile& file, const std::string& dir, const char* baseName, char group) {
  const std::string path = dir + "/" + kf::dataFilePath("", baseName, group);
  ASSERT_EQ(file.open(path), kf::kOk) << path;
}

void expectNoFault(const MaybeFault& fault) {
  if (fault) ADD_FAILURE() << "Error in " << fault->step << ": " << fault->status;
}

// One document as one unit of work, committed when it ends.
template <typename Body>
void asOneUnit(Body body) {
  kf::UnitOfWork unit;
  body();
  EXPECT_EQ(unit.commit(), kf::kOk);
}

}  // namespace

Poster::Poster(const std::string& dir, char group) {
  openFile(ledger_, dir, layout::ledger::kBaseName, group);
  openFile(trans_, dir, layout::trans::kBaseName, group);
  openFile(vchecks_, dir, layout::vchecks::kBaseName, group);
  openFile(tchecks_, dir, layout::tchecks::kBaseName, group);
}

Poster::~Poster() {
  for (kf::KeyedFile* f : {&ledger_, &trans_, &vchecks_, &tchecks_}) {
    EXPECT_EQ(f->close(), kf::kOk);
  }
}

// Applies one record to both places it lives in: the account's record in the ledger and the
// transaction file. It opens no unit of work itself; callers wrap it in asOneUnit.
void Poster::post(const TransactionFields& fields) {
  // The posting engine dates the account record with the current date.
  gChain.currentDate = std::string(fields.date);
  kf::Status refused = kf::kOk;
  expectNoFault(tryPostToAccount(ledger_, fields.account, fields.amount, fields.property,
                                 fields.side, &refused));
  expectNoFault(tryAddTransaction(trans_, fields));
}

// Writes two records for each line, a credit and then a debit. kPayables credits payables and
// debits the line's account, kCashAfterPayables credits cash and debits payables, and the
// remaining mode credits cash and debits the line's account.
void Poster::postCheck(const Check& check, Mode mode) {
  std::string total;
  {
    std::int64_t cents = 0;
    // Summed in whole cents, so no rounding creeps in: lines of 10000 and 2000 cents give the text
    // of 12000. Each record of the check carries this total beside its own amount.
    for (const Line& line : check.lines) cents += textToCents(line.amount);
    total = centsToText(cents);
  }
  asOneUnit([&] {
    if (mode != Mode::kPayables && !check.vendor.empty()) {
      expectNoFault(tryAddVendorCheck(vchecks_, check.vendor, check.date, total, check.number));
    }
    const char* credit = mode == Mode::kPayables ? kPayables : kCash;
    for (const Line& line : check.lines) {
      TransactionFields f{credit,     kDisbursements, check.payee,  kCredit,     check.vendor,
                          check.date, line.property,  check.number, line.amount, total};
      post(f);
      // The debit reuses the credit's fields. Here only the account changes, so the description
      // stays the vendor and the line's own account and description are not used.
      if (mode == Mode::kCashAfterPayables) {
        f.account = kPayables;
      } else {
        f.account = line.account;
        f.description = line.description;
      }
      f.side = kDebit;
      post(f);
    }
  });
}

// Cash is debited once with the whole amount and each line is credited with its own. Nothing
// compares the two, so the document balances only if the lines add up to r.amount.
void Poster::postReceipt(const Receipt& r) {
  asOneUnit([&] {
    post({kCash, kReceipts, r.tenant, kDebit, r.tenant, r.date, r.property, r.number, r.amount,
          r.amount});
    expectNoFault(
        tryAddTenantCheck(tchecks_, r.property, r.tenant, r.date, r.amount, r.number, r.tenantId));
    for (const Line& line : r.lines) {
      post({line.account, kReceipts, r.tenant, kCredit, r.tenant, r.date, r.property, r.number,
            line.amount, r.amount});
    }
  });
}

// The mirror of postReceipt, with the sides swapped. The tenant check gets a minus sign put before
// the text, "50.00" becoming "-50.00", so r.amount must come without a sign.
void Poster::postReturnedCheck(const Receipt& r) {
  constexpr const char* kReturned = "NSF CHECK";
  asOneUnit([&] {
    post({kCash, kReceipts, r.tenant, kCredit, kReturned, r.date, r.property, r.number, r.amount,
          r.amount});
    for (const Line& line : r.lines) {
      post({line.account, kReceipts, r.tenant, kDebit, kReturned, r.date, r.property, r.number,
            line.amount, r.amount});
    }
    expectNoFault(tryAddTenantCheck(tchecks_, r.property, r.tenant, r.date, "-" + r.amount,
                                    r.number, r.tenantId));
  });
}

// Two records of the same amount on opposite sides, swapped when `returned` is set; no tenant
// check is written.
void Poster::postMiscReceipt(const std::string& date, const std::string& property,
                             const std::string& payer, const std::string& description,
                             const std::string& number, const std::string& account,
                             const std::string& amount, bool returned) {
  asOneUnit([&] {
    const char* cashSide = returned ? kCredit : kDebit;
    const char* accountSide = returned ? kDebit : kCredit;
    post({kCash, kReceipts, payer, cashSide, description, date, property, number, amount, amount});
    post({account, kReceipts, payer, accountSide, description, date, property, number, amount,
          amount});
  });
}

void Poster::postOneRecord(const TransactionFields& fields) {
  asOneUnit([&] { post(fields); });
}

// Each turn of the loop reads one field and the comma or CR LF that ends it. The text a,"x""y"
// with CR LF gives one row of two fields, a and x"y. Empty text gives no rows, and an empty line
// gives a row with one empty field.
std::vector<std::vector<std::string>> readCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '"') {
      // A quoted field: up to the quote that is not doubled.
      for (++i;; ++i) {
        if (i >= text.size()) {
          ADD_FAILURE() << "a quoted field runs to the end of the text";
          return rows;
        }
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field += '"';
            // Together with the loop's own step this passes both quotes of the pair, of which one
            // is kept.
            ++i;
          } else {
            // Steps past the closing quote, so that i stands where the comma or CR LF is expected.
            ++i;
            break;
          }
        } else {
          field += text[i];
        }
      }
    } else {
      while (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n') {
        if (text[i] == '"') ADD_FAILURE() << "a quote inside an unquoted field at " << i;
        field += text[i++];
      }
    }
    row.push_back(field);
    field.clear();
    if (i < text.size() && text[i] == ',') {
      ++i;
    } else if (text.compare(i, 2, "\r\n") == 0) {
      rows.push_back(row);
      row.clear();
      i += 2;
    } else {
      ADD_FAILURE() << "a field ends at " << i << " without a comma or CR LF";
      return rows;
    }
  }
  // A CR LF empties the row, so anything left here means the text stopped after a comma.
  if (!row.empty()) ADD_FAILURE() << "the last row has no CR LF";
  return rows;
}

}  // namespace exporttest
