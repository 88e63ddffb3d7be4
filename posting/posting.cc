#include "posting/posting.h"

#include <initializer_list>

#include "keyedfile/unit_of_work.h"
#include "posting/posting_keys.h"
#include "records/layouts.h"
#include "records/numbers.h"
#include "records/records.h"
#include "records/run_state.h"
#include "records/tenant_layouts.h"
#include "records/vendor_layouts.h"

namespace {

// The ledger definition (the empty key with record id 1), the property
// account records, the transactions and the two check histories, as the
// record layouts give them.
constexpr int kDefinitionIndex = layout::ledger::kDefinitionIndex;
constexpr std::int32_t kDefinitionId = layout::ledger::kDefinitionId;
constexpr int kDefinitionBufferSize = layout::ledger::kDefinitionSize;
constexpr int kAccountIndex = layout::ledger::kAccountIndex;
constexpr int kFirstAmountField = layout::ledger::kFirstAmountField;
constexpr int kSecondAmountField = layout::ledger::kBalanceField;
constexpr int kLastPostingField = layout::ledger::kLastPostingField;
constexpr int kTransactionIndex = layout::trans::kRecordIndex;
constexpr int kTransactionKeyIndex = layout::trans::kKeyIndex;
constexpr int kVendorCheckIndex = layout::vchecks::kRecordIndex;
constexpr int kVendorNumberIndex = layout::vchecks::kNumberIndex;
constexpr int kTenantCheckIndex = layout::tchecks::kIndex;

// The first byte of field n of the definition as an unsigned character; an
// empty field bounds with 0.
unsigned char boundAt(std::string_view definition, int n) {
  std::string_view field = fieldAt(definition, n);
  return field.empty() ? 0 : static_cast<unsigned char>(field.front());
}

// +1 for the classes a debit raises (assets, expenses), -1 for the others.
int classSign(char accountClass) { return accountClass == 'A' || accountClass == 'E' ? 1 : -1; }
// +1 for a debit, -1 for any other code.
int entrySign(std::string_view code) { return code == layout::trans::kDebit ? 1 : -1; }

std::string joinedKeyValue(std::string_view a, std::string_view b) {
  std::string value(a);
  value.push_back('+');
  value.append(b);
  return value;
}

// Reads the property account record under `key` whole, however long it is.
// The status is that of the find: 0 only for an exact match.
[[nodiscard]] kf::Status readAccountRecord(kf::KeyedFile& ledger, const std::string& key,
                                           std::string* record) {
  record->assign(static_cast<std::size_t>(kf::kMaxDataLength), '\0');
  kf::Status s = ledger.find(kAccountIndex, key, 0, record->data(), kf::kMaxDataLength);
  record->resize(s == kf::kOk ? static_cast<std::size_t>(ledger.bytesRead()) : 0);
  return s;
}

// "account 1010 of P01", as the details of the faults name an account
// record. Details begin in lower case, so a caller can put the document
// they concern in front ("check 2001: ...").
std::string accountRecordName(std::string_view account, std::string_view property) {
  return "account " + std::string(account) + " of " + std::string(property);
}

// One amount field of the account record of the current property, exactly.
MaybeFault tryCurrentAccountAmount(kf::KeyedFile& ledger, std::string_view account, int field,
                                   Cents* amount) {
  std::string record;
  kf::Status s = readAccountRecord(ledger, accountKey(gChain.currentProperty, account), &record);
  auto fault = [&](kf::Status status, std::string detail) {
    return FileFault{"locating account total", "Account", std::string(account), status,
                     fileNameOf(ledger), std::move(detail)};
  };
  if (s != kf::kOk) return fault(s, "");
  const std::string_view text = fieldAt(record, field);
  const std::optional<Cents> cents = readCents(text);
  if (!cents) {
    return fault(kAmountOutOfRange,
                 unreadableAmountDetail(accountRecordName(account, gChain.currentProperty), text));
  }
  *amount = *cents;
  return std::nullopt;
}

}  // namespace

MaybeFault tryAccountClass(kf::KeyedFile& ledger, char first, char* accountClassOut) {
  char definition[kDefinitionBufferSize];
  kf::Status s = ledger.find(kDefinitionIndex, layout::ledger::kDefinitionKey, kDefinitionId,
                             definition, sizeof definition);
  if (s != kf::kOk) return FileFault{"locating ledger definition", "", "", s, fileNameOf(ledger)};
  std::string_view fields(definition, static_cast<std::size_t>(ledger.bytesRead()));
  const auto c = static_cast<unsigned char>(first);
  *accountClassOut = kNoClass;
  // The classes are tried in the order of their bounds; the first range
  // that holds the character wins.
  for (int i = 0; i < layout::ledger::kClassCount; ++i) {
    if (boundAt(fields, layout::ledger::lowBoundField(i)) <= c &&
        c <= boundAt(fields, layout::ledger::highBoundField(i))) {
      *accountClassOut = layout::ledger::kClassLetters[i];
      break;
    }
  }
  return std::nullopt;
}

MaybeFault tryPostToAccount(kf::KeyedFile& ledger, std::string_view account,
                            std::string_view amount, std::string_view property,
                            std::string_view code, kf::Status* result) {
  const std::string key = accountKey(property, account);
  auto fault = [&](std::string_view step, kf::Status status, std::string detail) {
    return FileFault{step, "Account", std::string(account), status, fileNameOf(ledger),
                     std::move(detail)};
  };
  std::string record;
  kf::Status s = readAccountRecord(ledger, key, &record);
  if (isFileError(s)) return fault("finding account record to post to", s, "");
  if (s != kf::kOk) {
    // The chart has the account, but the property has no record of it.
    return fault("finding account record to post to", s,
                 "property " + std::string(property) + " has no account " + std::string(account));
  }

  char accountClass = kNoClass;
  if (MaybeFault refused =
          tryAccountClass(ledger, account.empty() ? '\0' : account.front(), &accountClass)) {
    return refused;
  }
  if (accountClass == kNoClass) {
    *result = kf::kNotFound;
    return std::nullopt;
  }

  // Both amounts move by the same cents; a text that does not read exactly
  // or a sum past the largest amount stops the posting before anything is
  // written.
  const std::string holder = accountRecordName(account, property);
  const std::optional<Cents> posted = readCents(amount);
  if (!posted) return fault("updating account", kAmountOutOfRange, unreadableAmountDetail(holder, amount));
  const Cents signedAmount = *posted * classSign(accountClass) * entrySign(code);
  for (int field : {kSecondAmountField, kFirstAmountField}) {
    const std::string_view text = fieldAt(record, field);
    const std::optional<Cents> before = readCents(text);
    if (!before) return fault("updating account", kAmountOutOfRange, unreadableAmountDetail(holder, text));
    const Cents after = *before + signedAmount;
    if (!centsInRange(after)) {
      return fault("updating account", kAmountOutOfRange, amountPassesLargestDetail(holder));
    }
    replaceField(record, field, centsToText(after));
  }
  replaceField(record, kLastPostingField, gChain.currentDate);

  s = ledger.replace(kAccountIndex, key, 0, record.data(), static_cast<int>(record.size()));
  if (s != kf::kOk) return fault("updating account", s, "");
  *result = kf::kOk;
  return std::nullopt;
}

MaybeFault tryAccountBalance(kf::KeyedFile& ledger, std::string_view account, Cents* balance) {
  return tryCurrentAccountAmount(ledger, account, kSecondAmountField, balance);
}

MaybeFault tryAccountFirstAmount(kf::KeyedFile& ledger, std::string_view account, Cents* amount) {
  return tryCurrentAccountAmount(ledger, account, kFirstAmountField, amount);
}

MaybeFault tryAddTransaction(kf::KeyedFile& trans, const TransactionFields& f) {
  const std::string record = packTexts({f.account, f.source, f.name, f.side, f.description, f.date,
                                        f.property, f.checkNumber, f.amount, f.checkAmount});
  auto fault = [&](std::string_view step, kf::Status s) {
    return FileFault{step, "Source+chkno", joinedKeyValue(f.source, f.checkNumber), s,
                     fileNameOf(trans)};
  };

  // The record id, the record and its key are one change of the file: a
  // return before the commit gives them all up.
  kf::UnitOfWork unit;
  kf::Status s = trans.newRecordId();
  if (s != kf::kOk) return fault("adding transaction record", s);
  const std::int32_t id = trans.newId();
  s = trans.add(kTransactionIndex, "", id, record.data(), static_cast<int>(record.size()));
  if (s != kf::kOk) return fault("adding transaction record", s);

  s = trans.add(kTransactionKeyIndex, transactionKey(f.property, f.account, f.date), id, nullptr,
                0);
  if (s != kf::kOk) return fault("adding transaction key", s);
  return commitUnit(unit, fault("adding transaction record", kf::kOk));
}

MaybeFault tryAddVendorCheck(kf::KeyedFile& vchecks, std::string_view vendor, std::string_view date,
                             std::string_view amount, std::string_view number) {
  const std::string record = packTexts({vendor, date, amount, number, "N"});
  const std::string key = vendorCheckKey(vendor, date);
  auto fault = [&](std::string_view step, kf::Status s) {
    return FileFault{step, "Vendor+chkno", joinedKeyValue(vendor, number), s, fileNameOf(vchecks)};
  };

  // As for a transaction: the record id, the record and its number key.
  kf::UnitOfWork unit;
  kf::Status s = vchecks.newRecordId();
  if (s != kf::kOk) return fault("adding vendor check", s);
  const std::int32_t id = vchecks.newId();
  s = vchecks.add(kVendorCheckIndex, key, id, record.data(), static_cast<int>(record.size()));
  if (s != kf::kOk) return fault("adding vendor check", s);

  // The number entry carries the record's index-1 key with its terminator.
  const std::string link = packTexts({key});
  s = vchecks.add(kVendorNumberIndex, checkNumberKey(number), id, link.data(),
                  static_cast<int>(link.size()));
  if (s != kf::kOk) return fault("adding vendor check key", s);
  return commitUnit(unit, fault("adding vendor check", kf::kOk));
}

MaybeFault tryAddTenantCheck(kf::KeyedFile& tchecks, std::string_view property,
                             std::string_view name, std::string_view date, std::string_view amount,
                             std::string_view number, std::int32_t receiptId) {
  const std::string record = packTexts({property, name, date, amount, number, ""});
  auto fault = [&](kf::Status s) {
    return FileFault{"adding tenant check", "Tenant+chkno", joinedKeyValue(name, number), s,
                     fileNameOf(tchecks)};
  };

  // The record id taken and the record are one change of the file.
  kf::UnitOfWork unit;
  kf::Status s = tchecks.newRecordId();
  if (s != kf::kOk) return fault(s);
  s = tchecks.add(kTenantCheckIndex, tenantCheckKey(property, name, receiptId, date),
                  tchecks.newId(), record.data(), static_cast<int>(record.size()));
  if (s != kf::kOk) return fault(s);
  return commitUnit(unit, fault(kf::kOk));
}
