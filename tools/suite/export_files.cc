/*
 * Loads one group's books into memory for the export. readBooks settles the group letter, takes
 * the data drive and the group's name from the system file, opens the group's files together and
 * then reads them in turn into Books. The records pass through forEachRecord, whose visitors copy
 * what they keep. Account classes come last, because they are worked out for the account numbers
 * gathered from the ledger and the transactions. A step that fails returns false or 0 with its
 * message in `problem`, and the steps after it are skipped.
 */
#include "tools/suite/export_files.h"

#include <map>
#include <memory>
#include <optional>

#include "keyedfile/keyed_file.h"
#include "posting/posting.h"
#include "records/layouts.h"
#include "records/numbers.h"
#include "records/records.h"
#include "records/system_settings.h"
#include "tools/fle/walk.h"
#include "tools/suite/archive_files.h"

namespace {

namespace chain = layout::chain;
namespace ledger = layout::ledger;
namespace property = layout::property;
namespace system = layout::system;
namespace trans = layout::trans;

// One open file of the data set and the path it is known by.
struct OpenFile {
  std::string path;
  kf::KeyedFile file;
};

std::string cannotOpen(const std::string& path, kf::Status status) {
  if (status == kf::kInUse) {
    return path + " is in use by another program; try again when it has ended";
  }
  return "cannot open " + path + ": " + fle::describeStatus(status);
}

std::string cannotRead(const std::string& path, kf::Status status) {
  return "cannot read " + path + ": " + fle::describeStatus(status);
}

// Opens the file at f.path, which must be set beforehand; `problem` is touched only on failure.
bool open(OpenFile& f, std::string& problem) {
  const kf::Status status = f.file.open(f.path);
  if (status == kf::kOk) return true;
  problem = cannotOpen(f.path, status);
  // A commit log that does not fit the file is kept; the engine names it.
  if (!f.file.whyRefused().empty()) problem += " (" + f.file.whyRefused() + ")";
  return false;
}

// The record of the entry with exactly this key and id; nothing when there
// is none.
std::optional<std::string> exactRecord(kf::KeyedFile& file, int index, std::string_view key,
                                       std::int32_t id, int size) {
  // `size` is the most the record may hold. The buffer is cut to the bytes really read, so the
  // zero padding does not become part of the record's last field.
  std::string buffer(static_cast<std::size_t>(size), '\0');
  if (file.find(index, key, id, buffer.data(), size) != kf::kOk) return std::nullopt;
  buffer.resize(static_cast<std::size_t>(file.bytesRead()));
  return buffer;
}

// Calls visit(key, record id, record) for every entry of the index in key
// order; false with a message when the index cannot be read to its end.
template <typename Visit>
bool forEachRecord(OpenFile& f, int index, std::string& problem, Visit visit) {
  // One buffer serves all the entries, so the view handed to visit is overwritten by the next
  // read. A visitor must copy what it wants to keep.
  std::string buffer(kf::kMaxDataLength, '\0');
  kf::Status status = f.file.first(index, buffer.data(), kf::kMaxDataLength);
  for (; status == kf::kOk; status = f.file.next(index, buffer.data(), kf::kMaxDataLength)) {
    visit(f.file.currentKey(), f.file.currentRecordId(),
          std::string_view(buffer.data(), static_cast<std::size_t>(f.file.bytesRead())));
  }
  // Running out of entries is the normal end. An index without entries gets here at once and
  // counts as read, with no visit made.
  if (status == kf::kNotFound) return true;
  problem = cannotRead(f.path, status);
  return false;
}

// The group of the hand-over file; 0 with a message when there is none.
char handOverGroup(const std::string& dir, std::string& problem) {
  OpenFile f{inDirectory(dir, chain::kFileName), {}};
  if (!open(f, problem)) return 0;
  std::optional<std::string> group =
      exactRecord(f.file, chain::kIndex, chain::kGroupKey, 0, chain::kGroupSize);
  f.file.close();
  // A missing record is treated as an empty field, so it ends in the same message as a field that
  // is not exactly one character long.
  const std::string_view letter = group ? fieldAt(*group, 1) : "";
  if (letter.size() != 1) {
    problem = f.path + " names no current group; give one with --group";
    return 0;
  }
  return letter.front();
}

// The data drive and the group's name from the system file.
bool readSystem(const std::string& dir, Books& books, std::string& drive,
                std::vector<std::string>& paths, std::string& problem) {
  // Needs books.group to be set already, since that letter is the key of the group's record.
  OpenFile f{inDirectory(dir, system::kFileName), {}};
  if (!open(f, problem)) return false;
  paths.push_back(f.path);
  if (MaybeFault fault =
          readSystemText(f.file, system::kDriveSetting, system::kDriveSize, &drive)) {
    problem = cannotRead(f.path, fault->status);
    return false;
  }
  std::optional<std::string> group = exactRecord(
      f.file, system::kGroupIndex, std::string(1, books.group), 0, system::kGroupRecordSize);
  // The group's record has been copied by now, so the system file can be released before the
  // group's own files are opened.
  f.file.close();
  if (!group) {
    problem = "group " + std::string(1, books.group) + " is not in " + f.path;
    return false;
  }
  books.groupName = fieldAt(*group, system::kGroupNameField);
  return true;
}

bool readProperties(OpenFile& f, Books& books, std::string& problem) {
  return forEachRecord(f, property::kIndex, problem,
                       [&](const std::string& key, std::int32_t, std::string_view record) {
                         // Keyed by the index key as it stands; if a key came twice, the later
                         // entry's name would replace the earlier one.
                         books.properties[key] = fieldAt(record, property::kNameField);
                       });
}

// `file` is the position of this file in books.transactionFiles; stored with the record id, it
// tells which file a record came from. The initializer is positional, so its order must match the
// members of TransactionRecord.
bool readTransactions(OpenFile& f, int file, Books& books, std::string& problem) {
  return forEachRecord(
      f, trans::kRecordIndex, problem,
      [&](const std::string&, std::int32_t id, std::string_view record) {
        auto field = [&](int n) { return std::string(fieldAt(record, n)); };
        books.transactions.push_back(TransactionRecord{
            file, id, field(trans::kAccountField), field(trans::kSourceField),
            field(trans::kNameField), field(trans::kSideField), field(trans::kDescriptionField),
            field(trans::kDateField), field(trans::kPropertyField), field(trans::kCheckNumberField),
            field(trans::kAmountField), field(trans::kCheckAmountField)});
      });
}

// Walks the same file twice, first the chart for account names, then the account records. The &&
// keeps the second walk from starting when the first has failed, so the first message survives.
bool readLedger(OpenFile& f, Books& books, std::string& problem) {
  const bool read =
      forEachRecord(f, ledger::kChartIndex, problem,
                    [&](const std::string& key, std::int32_t, std::string_view record) {
                      books.accounts[key].name = fieldAt(record, ledger::kChartNameField);
                    }) &&
      forEachRecord(
          f, ledger::kAccountIndex, problem,
          [&](const std::string& key, std::int32_t, std::string_view record) {
            // The key is the property, kPropertyKeyWidth characters wide, followed by the account
            // number. A key no longer than that width has no number; the test also keeps substr
            // from throwing on a shorter key.
            const std::string account =
                key.size() > layout::kPropertyKeyWidth ? key.substr(layout::kPropertyKeyWidth) : "";
            books.accountRecords.push_back(AccountRecord{
                propertyId(key), account, std::string(fieldAt(record, ledger::kBalanceField)),
                std::string(fieldAt(record, ledger::kLastPostingField))});
          });
  return read;
}

// Every account met anywhere gets its class, by the posting engine's own
// reading of the ledger definition.
bool classifyAccounts(OpenFile& f, Books& books, std::string& problem) {
  // try_emplace leaves an account from the chart as it is, name included, and adds a nameless one
  // for a number found only in records.
  for (const AccountRecord& a : books.accountRecords) books.accounts.try_emplace(a.account);
  for (const TransactionRecord& r : books.transactions) books.accounts.try_emplace(r.account);
  // The class depends on the first character of the number alone, so the engine is asked once per
  // character: 5020 and 5100 share the answer for '5'.
  std::map<char, char> classOfFirst;
  for (auto& [number, account] : books.accounts) {
    // An empty number has no first character to look up; that account keeps the class it was
    // created with.
    if (number.empty()) continue;
    auto known = classOfFirst.find(number.front());
    if (known == classOfFirst.end()) {
      char accountClass = kNoClass;
      if (MaybeFault fault = tryAccountClass(f.file, number.front(), &accountClass)) {
        // A find that reaches another entry or none means there is no
        // definition; any other status is a failed read.
        const bool missing = fault->status == kf::kNotFound || fault->status > 0;
        problem =
            missing ? f.path + " has no ledger definition" : cannotRead(f.path, fault->status);
        return false;
      }
      known = classOfFirst.emplace(number.front(), accountClass).first;
    }
    account.accountClass = known->second;
  }
  return true;
}

}  // namespace

// With dir "data", "a/b" becomes "data/a/b", while "/a/b" stays as it is. An empty path stays
// empty and does not turn into the directory itself.
std::string inDirectory(const std::string& dir, const std::string& path) {
  if (path.empty() || path.front() == '/' || dir.empty() || dir == ".") return path;
  return dir + "/" + path;
}

// Existence is tested under `dir`, but the paths are returned without it; the caller adds it. The
// order matters, because a file's place in this list becomes the file number of its records.
std::vector<std::string> transactionFilePaths(const std::string& dir, const std::string& drive,
                                              char group) {
  const std::string live = kf::dataFilePath(drive, trans::kBaseName, group);
  const std::string archive = archiveFilePath(live);
  if (fileExists(inDirectory(dir, archive))) return {archive, live};
  return {live};
}

bool readBooks(const std::string& dir, char group, Books& books, std::vector<std::string>& paths,
               std::string& problem) {
  // Both results start empty, so nothing of an earlier call remains. After a failure `books` may
  // be partly filled and should not be used.
  books = Books{};
  paths.clear();
  books.group = group != 0 ? group : handOverGroup(dir, problem);
  if (books.group == 0) return false;
  std::string drive;
  if (!readSystem(dir, books, drive, paths, problem)) return false;

  // All of the group's files open at once, so that what is read of one
  // agrees with what is read of the others.
  auto groupFile = [&](const std::string& path) {
    // Held by pointer, so that when transFiles grows only pointers move and the open files stay
    // where they are.
    auto f = std::make_unique<OpenFile>();
    f->path = inDirectory(dir, path);
    return f;
  };
  auto properties = groupFile(kf::dataFilePath(drive, property::kBaseName, books.group));
  auto ledgerFile = groupFile(kf::dataFilePath(drive, ledger::kBaseName, books.group));
  std::vector<std::unique_ptr<OpenFile>> transFiles;
  for (const std::string& path : transactionFilePaths(dir, drive, books.group)) {
    transFiles.push_back(groupFile(path));
  }
  if (!open(*properties, problem) || !open(*ledgerFile, problem)) return false;
  for (const auto& f : transFiles) {
    if (!open(*f, problem)) return false;
  }

  bool read =
      readProperties(*properties, books, problem) && readLedger(*ledgerFile, books, problem);
  // The path is added before its file is read, so that entry i of transactionFiles names the file
  // whose records carry the number i.
  for (std::size_t i = 0; read && i < transFiles.size(); ++i) {
    books.transactionFiles.push_back(transFiles[i]->path);
    read = readTransactions(*transFiles[i], static_cast<int>(i), books, problem);
  }
  // Needs the ledger file still open, and must follow both the ledger and all the transactions,
  // whose account numbers it collects.
  read = read && classifyAccounts(*ledgerFile, books, problem);
  paths.push_back(properties->path);
  paths.push_back(ledgerFile->path);
  for (const auto& f : transFiles) paths.push_back(f->path);
  return read;
}
