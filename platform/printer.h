// The printer device "PRN" in place of the platform's printer. A job is
// what is written between open() and close():
//
// - PRN names the destination, as an environment variable; when it is not
//   set (or empty), the file "PRN" in the current directory is used.
// - A destination beginning with "|" is a command (a user setting, run
//   through /bin/sh -c) that receives the job on its standard input: it is
//   started by open() and waited for by close(). Its standard output and
//   error go to /dev/null so it cannot write over the screen; it inherits
//   no other descriptor of the program.
// - Any other destination is a file; each job is appended to it.
// The bytes go out exactly as written: PC character set, the reports' own
// "\r\n" line ends and form feeds.
#ifndef PLATFORM_PRINTER_H_
#define PLATFORM_PRINTER_H_

#include <sys/types.h>

#include <string>
#include <string_view>

namespace platform {

// The destination "PRN" stands for now: the value of PRN, or "PRN".
std::string printerDestination();

class PrinterDevice {
 public:
  PrinterDevice() = default;
  ~PrinterDevice();  // ends a job still open
  PrinterDevice(const PrinterDevice&) = delete;
  PrinterDevice& operator=(const PrinterDevice&) = delete;

  // Starts a job for printerDestination(). False when the file cannot be
  // opened or the command cannot be started (nothing is then open); a job
  // already open is ended first.
  bool open();
  // Starts a job for the given destination, as above.
  bool open(const std::string& destination);
  bool isOpen() const { return fd_ >= 0; }
  // Adds bytes to the job; nothing when no job is open.
  void write(std::string_view bytes);
  // Hands what was written so far on to the destination (a file's data is
  // made durable as well), so a job that ends abruptly afterwards has it.
  // False when a write of this job has failed or no job is open.
  bool flush();
  // Ends the job: the file is closed, or the command's input is closed and
  // the command waited for. False when a write failed, the command did not
  // end with status 0, or no job was open.
  bool close();
  // Why the job failed so far, in plain words ("the printer command ended
  // with status 1", "writing to /dev/full failed: no space left on
  // device"); empty while nothing failed. Of a command, its end says most
  // once close() has waited for it.
  std::string failure() const;

 private:
  void flushPending();
  // What the failures name the destination by.
  std::string destinationName() const;

  int fd_ = -1;
  pid_t command_ = -1;
  bool failed_ = false;
  std::string destination_;  // of the job open or last ended
  // The first failure of each kind in the job; errno values, 0 for none.
  std::string openFailure_;
  std::string commandEnd_;   // a command that did not end with status 0
  int writeError_ = 0;
  int syncError_ = 0;
  int closeError_ = 0;
  std::string pending_;
};

}  // namespace platform

#endif  // PLATFORM_PRINTER_H_
