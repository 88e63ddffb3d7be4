/*
 * Carries out suite init: it reads the command line, takes the description from the named file or
 * the built-in demo, plans the data set in memory and then writes it. Planning is finished before
 * writeDataSet is called, so a bad description is refused before any writing starts.
 */
#include "tools/suite/init_command.h"

#include <fstream>
#include <sstream>

#include "records/dates.h"
#include "tools/suite/company_plan.h"
#include "tools/suite/data_set_files.h"
#include "tools/suite/demo_description.h"

namespace {

constexpr const char* kUsage = "usage: suite init DIR [--from DESCRIPTION.json]\n";

bool readText(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  text = content.str();
  return !in.bad();
}

}  // namespace

int runInit(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string dir;
  std::string from;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // A second --from, or one with nothing after it, falls through to the usage message, since a
    // word that begins with -- is not taken as the directory either.
    if (args[i] == "--from" && i + 1 < args.size() && from.empty()) {
      from = args[++i];
    } else if (dir.empty() && !args[i].empty() && args[i].rfind("--", 0) != 0) {
      dir = args[i];
    } else {
      err << kUsage;
      return 2;
    }
  }
  if (dir.empty()) {
    err << kUsage;
    return 2;
  }

  std::string source = from.empty() ? "the demo description" : from;
  std::string text = kDemoDescription;
  if (!from.empty() && !readText(from, text)) {
    err << "suite init: " << from << ": cannot be read\n";
    return 1;
  }
  Json description;
  DataSetPlan plan;
  std::string problem;
  // Planning runs only if parsing succeeded; either one leaves its message in problem.
  if (!parseDescription(text, description, problem) ||
      !planDataSet(description, todayDate(), plan, problem)) {
    err << "suite init: " << source << ": " << problem << "\n"
        << "suite init: nothing was made in " << dir << "\n";
    return 1;
  }
  if (!writeDataSet(dir, plan, problem)) {
    err << "suite init: " << problem << "\n";
    return 1;
  }
  out << "suite init: made a data set of " << plan.files.size() << " files in " << dir
      << " from " << source << "\n";
  return 0;
}
