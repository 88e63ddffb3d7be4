/*
 * Gathers a job's bytes in memory and passes them on in blocks to one descriptor, either a file
 * opened for appending or the write end of a pipe to a spawned shell. The buffer is emptied when
 * it grows large enough, on flush() and on close(). After the first failure the job stays open but
 * its further bytes are discarded until close() ends it. Errors are stored by kind, and failure()
 * later picks one to put into words.
 */
#include "platform/printer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/error_text.h"

extern char** environ;

namespace platform {
namespace {

// A threshold, not a limit: with 4000 bytes held, a write of 500 sends all 4500.
constexpr size_t kFlushAt = 4096;
constexpr std::string_view kDefaultDestination = "PRN";

// Starts /bin/sh -c command with its standard input reading from inputFd.
// Returns the process id, or -1.
pid_t startCommand(const std::string& command, int inputFd) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (posix_spawn_file_actions_init(&actions) != 0) return -1;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return -1;
  }
  // The actions run in the order added, so the pipe end is copied to descriptor 0 before the
  // closefrom action shuts the original.
  posix_spawn_file_actions_adddup2(&actions, inputFd, STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

  // The command starts with the default signal handling and mask, whatever
  // the program has set for itself.
  sigset_t defaults;
  sigemptyset(&defaults);
  // An ignored signal stays ignored across exec, and open() has ignored SIGPIPE by this point.
  for (int s : {SIGPIPE, SIGTERM, SIGHUP, SIGINT}) sigaddset(&defaults, s);
  sigset_t empty;
  sigemptyset(&empty);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &empty);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::string shell = "/bin/sh";
  std::string dashC = "-c";
  std::string commandText = command;
  char* argv[] = {shell.data(), dashC.data(), commandText.data(), nullptr};
  pid_t pid = -1;
  // Only the shell's start is judged here: a mistyped command still yields a process id, and the
  // shell's status 127 shows up in close().
  if (posix_spawn(&pid, shell.c_str(), &actions, &attributes, argv, environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return pid;
}

}  // namespace

std::string printerDestination() {
  const char* value = std::getenv("PRN");
  if (value == nullptr || *value == '\0') return std::string(kDefaultDestination);
  return value;
}

PrinterDevice::~PrinterDevice() {
  // This may block until the command ends, and the result is lost; a caller who needs it calls
  // close() first.
  if (isOpen()) close();
}

bool PrinterDevice::open() { return open(printerDestination()); }

std::string PrinterDevice::destinationName() const {
  return !destination_.empty() && destination_[0] == '|' ? "the printer command" : destination_;
}

std::string PrinterDevice::failure() const {
  if (!openFailure_.empty()) return openFailure_;
  // Comes before the write error: a command that exits early with status 1 can leave EPIPE as
  // well, and the status explains more.
  if (!commandEnd_.empty()) return commandEnd_;
  if (writeError_ == EPIPE) return "the printer command stopped reading the job";
  if (writeError_ != 0) {
    return "writing to " + destinationName() + " failed: " + errorText(writeError_);
  }
  if (syncError_ != 0) {
    return "flushing " + destinationName() + " failed: " + errorText(syncError_);
  }
  if (closeError_ != 0) {
    return "closing " + destinationName() + " failed: " + errorText(closeError_);
  }
  return {};
}

bool PrinterDevice::open(const std::string& destination) {
  // The earlier job's result is dropped here and its failure texts are cleared below.
  if (isOpen()) close();
  failed_ = false;
  openFailure_.clear();
  commandEnd_.clear();
  writeError_ = syncError_ = closeError_ = 0;
  destination_ = destination;
  pending_.clear();
  if (!destination.empty() && destination[0] == '|') {
    int fds[2];
    // Close-on-exec matters for the write end: a child holding a copy would keep the command from
    // seeing the end of its input.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
      openFailure_ = "the printer command cannot be started: " + errorText(errno);
      return false;
    }
    // A command that stops reading must not end the program: writes then
    // fail with EPIPE and close() reports the job as failed.
    std::signal(SIGPIPE, SIG_IGN);
    // The parent's read end is closed next, since otherwise writing to a command that has ended
    // could block on a full pipe instead of failing.
    pid_t pid = startCommand(destination.substr(1), fds[0]);
    ::close(fds[0]);
    if (pid < 0) {
      ::close(fds[1]);
      openFailure_ = "the printer command cannot be started";
      return false;
    }
    command_ = pid;
    fd_ = fds[1];
    return true;
  }
  fd_ = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd_ < 0) openFailure_ = destination + " cannot be opened: " + errorText(errno);
  return fd_ >= 0;
}

void PrinterDevice::write(std::string_view bytes) {
  if (!isOpen()) return;
  pending_.append(bytes);
  if (pending_.size() >= kFlushAt) flushPending();
}

void PrinterDevice::flushPending() {
  std::string_view rest = pending_;
  while (!failed_ && !rest.empty()) {
    ssize_t n = ::write(fd_, rest.data(), rest.size());
    if (n > 0) {
      rest.remove_prefix(static_cast<size_t>(n));
    } else if (!(n < 0 && errno == EINTR)) {
      // A write that returns 0 sets no errno, so EIO is recorded for it.
      if (writeError_ == 0) writeError_ = n < 0 ? errno : EIO;
      failed_ = true;
    }
  }
  // Cleared after a failure too, so an unsent rest is neither retried nor left to grow.
  pending_.clear();
}

bool PrinterDevice::flush() {
  if (!isOpen()) return false;
  flushPending();
  // A command's pipe takes no sync; the command has the bytes already.
  if (command_ < 0 && !failed_ && ::fdatasync(fd_) != 0 && errno != EINVAL) {
    // EINVAL does not lead here, as it means the destination, such as a FIFO, cannot be synced.
    syncError_ = errno;
    failed_ = true;
  }
  return !failed_;
}

bool PrinterDevice::close() {
  if (!isOpen()) return false;
  flushPending();
  // Must precede the wait: this close gives the command its end of input, without which both
  // processes could wait forever.
  if (::close(fd_) != 0) {
    closeError_ = errno;
    failed_ = true;
  }
  fd_ = -1;
  if (command_ >= 0) {
    int status = 0;
    pid_t r;
    do {
      r = ::waitpid(command_, &status, 0);
    } while (r < 0 && errno == EINTR);
    command_ = -1;
    if (r < 0) {
      commandEnd_ = "the printer command was lost";
    } else if (WIFSIGNALED(status)) {
      commandEnd_ = "the printer command was ended by signal " + std::to_string(WTERMSIG(status));
    } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
      commandEnd_ = "the printer command ended with status " + std::to_string(WEXITSTATUS(status));
    }
    // Status 0 does not undo an earlier write failure, so such a job still returns false.
    if (!commandEnd_.empty()) failed_ = true;
  }
  return !failed_;
}

}  // namespace platform
