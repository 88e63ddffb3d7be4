#include "checkwrite/owner_check.h"

#include <cmath>
#include <optional>

#include "checkwrite/computed_check_steps.h"
#include "console/input.h"
#include "console/screen.h"
#include "disburse/check_record.h"
#include "disburse/entry_lines.h"
#include "disburse/entry_screen.h"
#include "disburse/module_files.h"
#include "disburse/run_state.h"
#include "keyedfile/keyed_file.h"
#include "posting/posting_keys.h"
#include "records/keys.h"
#include "records/layouts.h"
#include "records/numbers.h"
#include "records/records.h"
#include "records/run_state.h"
#include "records/vendor_layouts.h"
#include "startup/run_end.h"

namespace {

constexpr std::string_view kTitle = "OWNER CHECK";
constexpr std::string_view kNoOwnerFile = ">> Owner file not found. Cannot continue!";
constexpr std::string_view kNoWithdrawalAccount =
    "Owner Withdrawal Account not set. Set Through Maintain System.";
constexpr std::string_view kOwnerPrompt = "Enter Owner or <Return> to end: ";
constexpr std::string_view kBrowsePrompt = "Enter <S>elect, <N>ext, <P>rev or <Return> to quit: ";
constexpr std::string_view kNoMore = ">> No more records.";
constexpr std::string_view kNoCurrent = ">> No current record.";
constexpr std::string_view kNoCashAboveReserve =
    ">> No cash above the reserve. Enter an amount or <Return> for no check.";
constexpr std::string_view kPlainAmountPrompt = "Enter Amount for Owner Withdrawal: $";
constexpr std::string_view kDescription = "Owner Withdrawal";

constexpr int kWriteMode = 3;
constexpr int kOwnerNameWidth = 10;
constexpr int kAmountWidth = 10;
constexpr int kAmountDecimals = 2;

// The owner file of the current group, and the owner the browsing stands on.
class OwnerBrowse {
 public:
  OwnerBrowse(kf::KeyedFile& owners, std::string_view property)
      : owners_(owners), propertyPart_(padKeyText(property, layout::property::kIdWidth)) {}

  // Asks for an owner and browses from the first at or after the name:
  // true when one was selected, with the payee fields set and *share his
  // share; false when the user ends.
  bool select(double* share) {
    std::string name;
    if (promptField(kOwnerPrompt, "", name, kOwnerNameWidth) <= 0) return false;
    arrive(kf::findAtOrAfter(owners_, layout::owner::kIndex, propertyPart_ + tenantNameKey(name), 0,
                             record_.data(), kf::kMaxDataLength));
    for (;;) {
      switch (askKeyAmong(kBrowsePrompt, "SNP")) {
        case kReturnKey:
          return false;
        case 'N':
          arrive(owners_.next(layout::owner::kIndex, record_.data(), kf::kMaxDataLength));
          break;
        case 'P':
          arrive(owners_.previous(layout::owner::kIndex, record_.data(), kf::kMaxDataLength));
          break;
        default:
          if (current_) {
            *share = share_;
            return true;
          }
          showMessage(kNoCurrent);
          break;
      }
    }
  }

 private:
  // A positioning that reached an owner of the property makes him current
  // and shows him; anything else leaves no current owner.
  void arrive(kf::Status s) {
    // Only the ends of the file mean no more owners; one that cannot be
    // read ends the run.
    if (isFileError(s)) {
      reportFileError("locating owner", "Property", gChain.currentProperty, s,
                      fileNameOf(owners_));
    }
    current_ = s == kf::kOk && owners_.currentKey().starts_with(propertyPart_);
    if (!current_) {
      clearCheck(false);
      showMessage(kNoMore);
      return;
    }
    const std::string_view owner(record_.data(), static_cast<std::size_t>(owners_.bytesRead()));
    gFields.set(kCheckPayeeName, nameFirstLast(fieldAt(owner, layout::owner::kNameField)));
    gFields.set(kCheckPayeeAddress, fieldAt(owner, layout::owner::kAddressField));
    gFields.set(kCheckCityState, fieldAt(owner, layout::owner::kCityStateField));
    gFields.set(kCheckZip, fieldAt(owner, layout::owner::kZipField));
    share_ = textToAmount(fieldAt(owner, layout::owner::kShareField));
    clearMessageLine();
    showPayeeName();
    showPayeeAddress();
    showPayeeCity();
    showPayeeZip();
  }

  kf::KeyedFile& owners_;
  const std::string propertyPart_;
  std::string record_ = std::string(static_cast<std::size_t>(kf::kMaxDataLength), '\0');
  bool current_ = false;
  double share_ = 0;
};

// The reserve of the current property, exactly; a reserve more than an
// amount holds is reported, not guessed at.
Cents propertyReserve() {
  const std::string property = propertyRecord(gChain.currentProperty);
  const std::string_view text = fieldAt(property, layout::property::kReserveField);
  const std::optional<Cents> reserve = readCents(text);
  if (!reserve) {
    reportFault(FileFault{"reading reserve amount", "Property", gChain.currentProperty,
                          kAmountOutOfRange, fileNameOf(gPropertyFile),
                          unreadableAmountDetail("reserve of " + gChain.currentProperty, text)});
  }
  return *reserve;
}

// The amount for the selected owner: the offered share of the cash above
// the reserve, or one typed; empty for none.
std::string askWithdrawalAmount(Cents cash, double share) {
  const std::string offered = ownerWithdrawalDefault(cash, propertyReserve(), share);
  std::string typed;
  if (offered.empty()) {
    showMessage(kNoCashAboveReserve);
    promptAmount(kPlainAmountPrompt, typed, kAmountWidth, kAmountDecimals);
    clearMessageLine();
  } else {
    promptAmount("Enter Amount for Owner Withdrawal [" + offered + "]: $", typed, kAmountWidth,
                 kAmountDecimals);
  }
  return ownerWithdrawalAmount(typed, offered);
}

// The check: one line on the owner withdrawal account for the current
// property; the payee fields are the owner's already.
void buildWithdrawalCheck(const std::string& account, const std::string& amount) {
  setSpecialCheckFields();
  DistributionLine& line = gLines.line[1];
  line.account = account.substr(0, kLineAccountSize);
  findAccountName(line.account, &line.accountName);
  line.amount = amount;
  line.description = kDescription;
  line.property = gChain.currentProperty.substr(0, kLinePropertySize);
  gLines.count = 1;
}

}  // namespace

std::string ownerWithdrawalDefault(Cents cash, Cents reserve, double share) {
  // Both lie within the largest amount, so their difference fits.
  const Cents amount = std::llround(static_cast<long double>(cash - reserve) * share / 100);
  if (amount < 1) return {};
  return centsToText(amount);
}

std::string ownerWithdrawalAmount(std::string_view typed, std::string_view offered) {
  const Cents amount = textToCents(typed);
  if (amount >= 1) return centsToText(amount);
  return std::string(offered);
}

int ownerWithdrawalCheck() {
  showScreenTitle(kTitle);
  clearWorkArea();
  kf::KeyedFile owners;
  const std::string path = kf::dataFilePath(gChain.dataDrive, "owner", gChain.groupLetter);
  if (kf::openDataFile(owners, path, kWriteMode) != kf::kOk) {
    showError(kNoOwnerFile);
    waitForKey();
    return 0;
  }
  std::string account;
  if (!readAccountSetting("OWNW", account)) {
    showMessage(kNoWithdrawalAccount);
    waitForKey();
    return -1;
  }
  Cents cash = showSpecialCheckScreen();

  OwnerBrowse browse(owners, gChain.currentProperty);
  bool anyAdded = false;
  std::optional<CheckOutcome> last;
  for (;;) {
    clearCheck(false);
    clearMessageLine();
    // The note of a check declined stays in view while the next owner is asked.
    if (last == CheckOutcome::kDeclined) showNotEnteredNote();
    last.reset();
    double share = 0;
    if (!browse.select(&share)) break;
    const std::string amount = askWithdrawalAmount(cash, share);
    if (amount.empty()) continue;
    buildWithdrawalCheck(account, amount);
    last = completeSpecialCheck(&cash);
    if (last == CheckOutcome::kAdded) anyAdded = true;
  }
  (void)owners.close();  // it was only read
  if (anyAdded) listTodayAndOfferPayablesPosting();
  return 0;
}
