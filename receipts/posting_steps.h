// The pieces that posting a batch of tenant receipts, of returned tenant
// checks and of miscellaneous entries share: one posting with its
// transaction, the account table of the breakdown lines, the tenant read
// and rewritten, and each entry posted as one unit of work together with
// its removal from the batch, so that the batch always holds exactly the
// entries not yet posted and none is posted twice.
//
// Which account a breakdown line is posted to, and when:
//   C  rent        "RENT"               non-empty and not 0
//   D  other fees  "FEE"                non-empty and not 0
//   E  late fee    "LATE"               non-empty and not 0
//   F  advance     "RENT"               non-empty (so 0.00 posts 0.00)
//   G  last month  "LAST"               non-empty
//   H  cleaning    "CLEAN"              non-empty
//   I  security    "SEC"                non-empty
//   J  other       its own account      its amount non-empty
//   K-O items      "MULTI1".."MULTI5"   non-empty and not 0
#ifndef RECEIPTS_POSTING_STEPS_H_
#define RECEIPTS_POSTING_STEPS_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "keyedfile/keyed_file.h"
#include "records/file_fault.h"
#include "records/records.h"

// What the transactions of one receipt (or returned check) say besides
// the account, side and amount of each posting.
struct ReceiptTransaction {
  std::string_view name;         // the other party
  std::string_view description;  // the tenant's name, or "NSF CHECK", or the entry's own
  std::string_view property;     // the property posted to
  std::string_view checkNumber;
  std::string_view checkAmount;  // the whole check
};

// One posting: the amount ("D" or "C") on the property's account record,
// then its transaction (source "CR", the current date). An account of no
// class is not posted; its transaction is written.
MaybeFault tryPostWithTransaction(const ReceiptTransaction& receipt, std::string_view account,
                                  std::string_view amount, std::string_view side);

// A line of the account table.
struct BreakdownAccount {
  int field;            // the line's amount in the receipt
  std::string account;  // the default, or J's own account
  bool zeroPosts;       // a non-empty 0 is posted too
};
// The lines C to O of the receipt (table entries 1 to 19) in posting
// order, with their accounts from gLedgerDefaults.
std::vector<BreakdownAccount> breakdownAccounts(const FieldTable& receipt);
// Whether the line is posted: it is non-empty, and not 0 unless zeroPosts.
bool linePosts(const FieldTable& receipt, const BreakdownAccount& line);

// The tenant of a batch entry (its property, entry 13, and name, entry 1),
// found exactly by key and the entry's record id in gReceiptFiles.tenant,
// which is left on it for tryRewriteTenant. Fault: "finding tenant record
// for receipt".
MaybeFault tryReadEntryTenant(const FieldTable& entry, std::int32_t recordId, std::string* tenant);
// The tenant read by tryReadEntryTenant, rewritten whole. Fault:
// "updating tenant record".
MaybeFault tryRewriteTenant(const FieldTable& entry, const std::string& tenant);

// Posts one batch entry: `steps` write its postings, then the entry (key
// and record id of index 1) leaves the batch, all as one unit of work: the
// files get all of it or none. A refused commit is handed back as
// `commitFault` with the commit's status.
MaybeFault tryPostEntryAsUnit(kf::KeyedFile& batch, std::string_view key, std::int32_t recordId,
                              const std::function<MaybeFault()>& steps, FileFault commitFault);

// Posts the entries of the batch file in index-1 order, each through
// `postOne` with its fields (1 to fieldCount), key and record id, until the
// batch is empty or an entry fails. Each posted entry leaves the batch, so
// the first entry is always the next one to post. Fault: "locating entry"
// when the batch cannot be read, which never passes for its end.
using PostOneEntry = MaybeFault (*)(const FieldTable& entry, std::string_view key,
                                    std::int32_t recordId);
MaybeFault tryPostEveryEntry(kf::KeyedFile& batch, int fieldCount, PostOneEntry postOne);

// The posting question: under the title (none when empty) "Do you want to
// post the entries ? (Y/N) "; Y posts with `post` between "Posting. Do not
// interrupt !!" and a wait for a key, N says "Entries not posted at this
// time !!" and waits.
void askToPost(std::string_view title, void (*post)());

#endif  // RECEIPTS_POSTING_STEPS_H_
