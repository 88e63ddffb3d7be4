// The default accounts that the receipt lines are posted to and the five
// optional charge items, read from the ledger file's account settings
// (index 11) and item names (index 12).
#ifndef RECEIPTS_LEDGER_DEFAULTS_H_
#define RECEIPTS_LEDGER_DEFAULTS_H_

#include <string>

#include "keyedfile/keyed_file.h"
#include "records/layouts.h"

// A charge item: its name (index 12) and the account it is posted to
// (index 11, "MULTI1" to "MULTI5"). An item without a name is not offered.
struct MultiItem {
  std::string name;
  std::string account;
  bool named() const { return !name.empty(); }
};

struct LedgerDefaults {
  std::string cash;                           // "CASH", the common cash account
  std::string rent;                           // "RENT", lines C and F
  std::string fee;                            // "FEE", line D
  std::string late;                           // "LATE", line E
  std::string last;                           // "LAST", line G
  std::string clean;                          // "CLEAN", line H
  std::string sec;                            // "SEC", line I
  MultiItem items[layout::kChargeItemCount];  // lines K to O
  // At least one item has a name: lines K to O are on the screen, and the
  // property's item rates are read whenever a property is chosen.
  bool itemsInUse = false;
};

// Reads the item names and the default accounts from the open ledger file.
// False when a default is missing: one of "CASH" to "SEC" is not there
// exactly, or items are in use and a "MULTI" setting is not there, or a
// named item has an empty account. The item names are read in any case.
// A ledger that cannot be read ends the run through the fatal report
// ("locating item name", "locating account setting"): it is never taken
// for a default that is missing.
bool readLedgerDefaults(kf::KeyedFile& ledger, LedgerDefaults* defaults);

// The common cash account alone ("CASH"); false when it is not there
// exactly. A ledger that cannot be read ends the run ("locating account
// setting").
bool readCashDefault(kf::KeyedFile& ledger, std::string* cash);

// The name of an account of the chart (ledger index 1, field 2); false when
// the account is not there exactly. A ledger that cannot be read ends the
// run ("locating account"), never passing for an account not in system.
bool findLedgerAccount(kf::KeyedFile& ledger, std::string_view account, std::string* name);

#endif  // RECEIPTS_LEDGER_DEFAULTS_H_
