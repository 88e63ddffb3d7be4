#include "tools/suite/module_start.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/terminal_session.h"

extern char** environ;

namespace {

// The keyboard signals the menu ignores while a module has the terminal,
// as a shell does for the command it runs.
constexpr int kKeyboardSignals[] = {SIGINT, SIGQUIT};

// Ignores the keyboard signals for as long as it lives.
class KeyboardSignalsIgnored {
 public:
  KeyboardSignalsIgnored() {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (std::size_t i = 0; i < std::size(kKeyboardSignals); ++i) {
      sigaction(kKeyboardSignals[i], &ignore, &saved_[i]);
    }
  }
  ~KeyboardSignalsIgnored() {
    for (std::size_t i = 0; i < std::size(kKeyboardSignals); ++i) {
      sigaction(kKeyboardSignals[i], &saved_[i], nullptr);
    }
  }
  KeyboardSignalsIgnored(const KeyboardSignalsIgnored&) = delete;
  KeyboardSignalsIgnored& operator=(const KeyboardSignalsIgnored&) = delete;

 private:
  struct sigaction saved_[std::size(kKeyboardSignals)] = {};
};

// Starts the program with default signal handling and no blocked signals;
// 0 or the error number.
int spawnModule(const std::string& path, pid_t& pid) {
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) return errno;
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int s : kKeyboardSignals) sigaddset(&defaults, s);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  std::string name = std::filesystem::path(path).filename().string();
  char* argv[] = {name.data(), nullptr};
  int error = posix_spawn(&pid, path.c_str(), nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  return error;
}

}  // namespace

std::string programDirectory() {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : self.parent_path().string();
}

std::string runModule(const std::string& path) {
  std::string name = std::filesystem::path(path).filename().string();
  if (access(path.c_str(), X_OK) != 0) {
    return ">> " + name + " not found in " + std::filesystem::path(path).parent_path().string();
  }
  // The menu's raw mode, to take again afterwards; restoreConsole gives the
  // terminal back as it was before the menu started.
  termios menuMode = {};
  bool terminal = isatty(STDIN_FILENO) == 1 && tcgetattr(STDIN_FILENO, &menuMode) == 0;
  platform::restoreConsole();

  std::string problem;
  {
    KeyboardSignalsIgnored ignored;
    pid_t pid = 0;
    int error = spawnModule(path, pid);
    if (error != 0) {
      problem = ">> Cannot start " + name + ": " + std::strerror(error);
    } else {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      if (WIFSIGNALED(status)) {
        problem = ">> " + name + " ended abnormally (signal " + std::to_string(WTERMSIG(status)) +
                  ")";
      }
    }
  }
  if (terminal) tcsetattr(STDIN_FILENO, TCSANOW, &menuMode);
  return problem;
}
