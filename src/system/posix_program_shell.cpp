#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <string>

#include "system/program_shell.h"

namespace stavix {

namespace {

// The errno of the first failed write to standard output; 0 while none failed.
std::atomic<int> output_fault{0};

// Every byte, or the errno of the write that failed.
int WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : ENOSPC;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

void KeepOutputFault(int error) {
  int none = 0;
  if (error != 0) output_fault.compare_exchange_strong(none, error);
}

}  // namespace

void OpenClosedStandardStreams() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is the closed one: the ones below it are open.
    int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened < 0) opened = ::open("/", O_RDONLY | O_DIRECTORY);  // no /dev/null: any descriptor holds the place
    if (opened < 0) ::_exit(1);
    if (opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

void WriteStandardOutput(std::string_view text) { KeepOutputFault(WriteAll(STDOUT_FILENO, text)); }

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

void WriteStandardError(std::string_view text) { WriteAll(STDERR_FILENO, text); }

int ProgramStatus(std::string_view program, int status) {
  if (::close(STDOUT_FILENO) != 0 && errno != EINTR) KeepOutputFault(errno);
  const int fault = output_fault.load();
  if (fault == 0) return status;
  WriteStandardError(std::string(program) + ": cannot write to standard output: " + std::strerror(fault) + "\n");
  return 1;
}

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

bool HasConsoleOfItsOwn() { return false; }  // a terminal stays open after the program

void WaitForKeyBeforeClosing() {}

bool MakeFolder(const std::string& folder, std::string& error) {
  if (::mkdir(folder.c_str(), 0777) == 0) return true;
  const int code = errno;
  struct stat info;
  if (code == EEXIST && ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return true;
  error = code == EEXIST ? "not a folder" : std::strerror(code);
  return false;
}

}  // namespace stavix
