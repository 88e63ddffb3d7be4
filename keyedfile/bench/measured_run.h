// Measured runs for the benchmark programs: a piece of work run in a
// process of its own (this program started again with other arguments), so
// that its peak resident size is its own, and medians of the rounds.
//
// The child ends its work with reportMeasuredRun(); the parent reads what
// it printed with runMeasured().
#ifndef KEYEDFILE_BENCH_MEASURED_RUN_H_
#define KEYEDFILE_BENCH_MEASURED_RUN_H_

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "keyedfile/pager.h"

namespace bench {

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n == 0 ? 0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The peak resident size of this process in KiB, as the kernel keeps it for
// its memory since it started this program (VmHWM; getrusage would also
// count the process it was forked from); -1 when it cannot be read.
inline long peakResidentKib() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  char line[256];
  long kib = -1;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
  }
  std::fclose(status);
  return kib;
}

// In the child, at the end of its work: the seconds it took, the node
// cache it holds and its peak resident size, on the standard output.
inline void reportMeasuredRun(double seconds) {
  std::printf("%.3f %zu %ld\n", seconds, kf::cachedBytes(), peakResidentKib());
  std::fflush(stdout);
}

struct MeasuredRun {
  bool ok = false;
  double seconds = 0;
  double cachedMib = 0;
  double peakMib = 0;
};

// Starts this program again with `args` and reads its report; not ok when
// it did not end with status 0 after reporting.
inline MeasuredRun runMeasured(const std::vector<std::string>& args) {
  MeasuredRun result;
  std::error_code error;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", error).string();
  int out[2];
  if (error || ::pipe(out) != 0) return result;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    std::vector<char*> argv = {const_cast<char*>(self.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(self.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  char text[128] = {};
  const ssize_t got = pid < 0 ? -1 : ::read(out[0], text, sizeof text - 1);
  ::close(out[0]);
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0 || got <= 0) {
    std::fprintf(stderr, "%s: a measured run (%s) failed\n", self.c_str(),
                 args.empty() ? "" : args.front().c_str());
    return result;
  }
  std::size_t cached = 0;
  long peak = 0;
  if (std::sscanf(text, "%lf %zu %ld", &result.seconds, &cached, &peak) != 3 || peak < 0) {
    return result;
  }
  result.cachedMib = static_cast<double>(cached) / (1024.0 * 1024.0);
  result.peakMib = static_cast<double>(peak) / 1024.0;
  result.ok = true;
  return result;
}

}  // namespace bench

#endif  // KEYEDFILE_BENCH_MEASURED_RUN_H_
