/*
 * Runs the positive-pay command from its arguments to its exit status. The arguments become a
 * selection and perhaps a group; system.fle then supplies the settings and the drive, and
 * chain.fle can supply the group and the date. Those locate the check file and the vendor file,
 * which are open while writePositivePayFile does the work. Each check that fails ends the run
 * before that call, so no pay file is begun on partial input.
 */
#include "tools/suite/positive_pay_command.h"

#include <cstring>

#include "checkwrite/positive_pay_run.h"
#include "disburse/run_state.h"
#include "records/dates.h"
#include "records/layouts.h"
#include "records/numbers.h"
#include "records/system_settings.h"
#include "tools/fle/walk.h"

namespace {

constexpr const char* kUsage =
    "usage: suite positive-pay [--numbers FROM TO | --dates FROM TO] [--group LETTER]\n";
constexpr const char* kName = "suite positive-pay: ";
constexpr int kDriveSize = 20;

// The text of a hand-over entry of chain.fle, or empty.
std::string handOver(kf::KeyedFile& chain, std::string_view key) {
  char data[32] = {};
  // The read is limited to 31 bytes of the zeroed buffer. The text ends at the first NUL or at the
  // bytes read, whichever comes first.
  if (chain.find(layout::chain::kIndex, key, 0, data, sizeof data - 1) != kf::kOk) return {};
  return std::string(data, strnlen(data, static_cast<std::size_t>(chain.bytesRead())));
}

// A date given as MM/DD/YY or MMDDYY, as MMDDYY; empty when it is none.
std::string dateArgument(std::string text) {
  // "03/15/24" becomes "031524"; text of another shape goes to the date check as it stands.
  if (text.size() == 8 && text[2] == '/' && text[5] == '/')
    text = text.substr(0, 2) + text.substr(3, 2) + text.substr(6);
  return isValidDate(text) == 1 ? text : "";
}

bool digitsOnly(const std::string& text) {
  return !text.empty() && text.size() <= 10 &&
         text.find_first_not_of("0123456789") == std::string::npos;
}

// Reads the command line; false for a wrong one.
bool parse(const std::vector<std::string>& args, PaySelection* selection, std::string* group) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Both values must follow the option. The kind leaves kPending once a selection is read, so a
    // second --numbers or --dates falls through to the usage error.
    if ((a == "--numbers" || a == "--dates") && i + 2 < args.size() &&
        selection->kind == PaySelection::kPending) {
      selection->from = args[i + 1];
      selection->to = args[i + 2];
      i += 2;
      if (a == "--numbers") {
        if (!digitsOnly(selection->from) || !digitsOnly(selection->to)) return false;
        selection->kind = PaySelection::kNumbers;
      } else {
        selection->from = dateArgument(selection->from);
        selection->to = dateArgument(selection->to);
        if (selection->from.empty() || selection->to.empty()) return false;
        selection->kind = PaySelection::kDates;
      }
    } else if (a == "--group" && i + 1 < args.size() && group->empty() && args[i + 1].size() == 1) {
      *group = args[++i];
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int runPositivePay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  PaySelection selection;
  std::string group;
  if (!parse(args, &selection, &group)) {
    err << kUsage;
    return 2;
  }

  kf::KeyedFile system;
  kf::KeyedFile chain;
  if (const kf::Status s = system.open("system.fle"); s != kf::kOk) {
    err << kName << "system.fle cannot be opened (status " << s
        << "): run it in a data directory, while no module has the files open\n";
    return 1;
  }
  // A file that cannot be read is never taken for one without the entries
  // looked for: no settings, no checks.
  auto cannotRead = [&err](const FileFault& fault) {
    // Ends with "nothing was written", so it suits only faults that leave no pay file behind.
    err << kName << "cannot read " << fault.file << " (" << fault.step
        << (fault.keyValue.empty() ? "" : " " + fault.keyValue)
        << "): " << fle::describeStatus(fault.status) << "; nothing was written\n";
    return 1;
  };
  PositivePaySettings settings;
  std::string problem;
  if (MaybeFault fault = readPositivePaySettings(system, &settings, &problem)) {
    return cannotRead(*fault);
  }
  // A fault means the settings could not be read; a problem means they were read but cannot be
  // used.
  if (!problem.empty()) {
    err << kName << "the positive pay settings will not do: " << problem << "\n";
    return 1;
  }
  std::string drive;
  if (MaybeFault fault = readSystemText(system, "DRIVE", kDriveSize, &drive)) {
    return cannotRead(*fault);
  }
  std::string today = todayDate();
  // When chain.fle does not open, the group must come from the command line and the date stays the
  // system's. A --group letter wins over the GROUP entry, and an invalid DATE entry is ignored.
  if (chain.open("chain.fle") == kf::kOk) {
    if (group.empty()) group = handOver(chain, "GROUP");
    const std::string date = handOver(chain, "DATE");
    if (isValidDate(date) == 1) today = date;
  }
  if (group.size() != 1 || group == "n") {
    err << kName << "no group: give one with --group LETTER\n";
    return 1;
  }

  kf::KeyedFile checks;
  const std::string path = kf::dataFilePath(drive, "checks", group[0]);
  if (const kf::Status s = checks.open(path); s != kf::kOk) {
    err << kName << path << " cannot be opened (status " << s << ")\n";
    return 1;
  }
  // Known vendors' names are read from the vendor file; without it the
  // checks keep the payee they hold. One that is there but cannot be
  // opened would give the bank other names than the checks carry.
  const std::string vendors = kf::dataFilePath(drive, "vendor", group[0]);
  if (const kf::Status s = gVendorFile.open(vendors); s != kf::kOk && s != kf::kCannotOpen) {
    err << kName << vendors << " cannot be opened (status " << s << ")\n";
    return 1;
  }
  const PayFileResult r = writePositivePayFile(checks, settings, selection, today);
  // Closed before the result is examined, so each return below leaves the shared vendor file
  // closed.
  gVendorFile.close();
  if (r.fault) return cannotRead(*r.fault);
  if (!r.written) {
    if (!r.problem.empty()) {
      err << kName << r.problem << "\n";
      return 1;
    }
    out << kName << "nothing to report\n";
    return 0;
  }
  out << kName << "wrote " << r.path << ": " << r.issued << " issued, " << r.voids
      << " void, total " << centsToText(r.total) << "\n";
  // A problem can accompany a written file: the summary is still printed, but the exit status is
  // 1.
  if (!r.problem.empty()) {
    err << kName << r.problem << "\n";
    return 1;
  }
  return 0;
}
