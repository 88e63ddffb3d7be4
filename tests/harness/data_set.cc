/*
 * Prepares a directory by running the suite program's init command in a child process, then reads,
 * edits or runs programs against the files in it. The constructor settles ok_ and why_ once; the
 * other methods do not look at them, so a caller checks ok() first. Each access to a keyed file
 * goes through a local KeyedFile opened for that call, so the object keeps no file handle between
 * an edit and the start of a program.
 */
#include "tests/harness/data_set.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "keyedfile/keyed_file.h"

namespace startuptest {
namespace {

// Runs argv[0] with the arguments in `directory`, standard input from
// `input` (-1: /dev/null) and output discarded; the exit status, or -1.
int runProgram(const std::vector<std::string>& argv, const std::string& directory, int input) {
  // The pointers borrow the strings of argv, and execv needs the null at the end. The array is
  // built before the fork, so the child does not allocate.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    // A failed chdir ends the child with 127, as a failed exec does, so the caller sees 127 for
    // both and not -1.
    if (::chdir(directory.c_str()) != 0) ::_exit(127);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(input >= 0 ? input : null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  // A signal can interrupt the wait; giving up then would lose the status and leave the child
  // unreaped.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

DataSet::DataSet(std::string_view description) {
  if (dir_.path().empty()) {
    why_ = "no temporary directory";
    return;
  }
  const std::string from(description);
  // The "." keeps the test's own working directory, so a relative description path still resolves
  // from there.
  const int status = runProgram({SUITE_PROGRAM, "init", dir_.path(), "--from", from}, ".", -1);
  ok_ = status == 0;
  if (!ok_) why_ = "suite init " + from + " ended with status " + std::to_string(status);
}

std::string DataSet::entry(std::string_view file, int index, std::string_view key,
                           std::int32_t recordId) const {
  kf::KeyedFile keyed;
  if (keyed.open(dir_.file(file)) != kf::kOk) return "<no file>";
  std::string data(kf::kMaxDataLength, '\0');
  if (keyed.find(index, key, recordId, data.data(), kf::kMaxDataLength) != kf::kOk) {
    return "<none>";
  }
  // The buffer had the largest possible size for the call; bytesRead() cuts it to the entry's own
  // length.
  data.resize(static_cast<size_t>(keyed.bytesRead()));
  return data;
}

std::string DataSet::handOver(std::string_view key) const {
  std::string data = entry("chain.fle", 1, key);
  return data.substr(0, data.find('\0'));
}

bool DataSet::removeEntry(std::string_view file, int index, std::string_view key,
                          std::int32_t recordId) const {
  kf::KeyedFile keyed;
  return keyed.open(dir_.file(file)) == kf::kOk &&
         keyed.deleteEntry(index, key, recordId) == kf::kOk;
}

bool DataSet::storeText(std::string_view file, int index, std::string_view key,
                        std::string_view text) const {
  kf::KeyedFile keyed;
  std::string data(text);
  // The terminator counts in the stored length: "AB" is stored as 3 bytes.
  data.push_back('\0');
  return keyed.open(dir_.file(file)) == kf::kOk &&
         keyed.store(index, key, 0, data.data(), static_cast<int>(data.size())) == kf::kOk;
}

bool DataSet::removeFile(std::string_view name) const {
  std::error_code error;
  // With an error code the call does not throw; a file that was not there gives false too.
  return std::filesystem::remove(dir_.file(name), error);
}

bool DataSet::copyFile(std::string_view from, std::string_view to) const {
  return dir_.copyIn(dir_.file(from), to);
}

bool DataSet::start(screentest::ScreenSession& session, const std::string& program) const {
  return session.start({.program = program, .workingDirectory = dir_.path()});
}

int DataSet::runWithoutTerminal(const std::string& program, std::string_view keys) const {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return -1;
  // The keys fit the pipe's buffer, so they can all be written before the
  // program starts reading; closing the write end gives the end of input.
  const bool written =
      ::write(pipeFds[1], keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
  ::close(pipeFds[1]);
  // The write end was closed before this call forks. A copy inherited by the child would hold back
  // the end of its own input.
  const int status = written ? runProgram({program}, dir_.path(), pipeFds[0]) : -1;
  ::close(pipeFds[0]);
  return status;
}

}  // namespace startuptest
