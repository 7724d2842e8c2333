#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>

#include "system/program_shell.h"

namespace stavix {

namespace {

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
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

void WriteStandardOutput(std::string_view text) { WriteAll(STDOUT_FILENO, text); }

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}

void WriteStandardError(std::string_view text) { WriteAll(STDERR_FILENO, text); }

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

bool MakeFolder(const std::string& folder, std::string& error) {
  if (::mkdir(folder.c_str(), 0777) == 0) return true;
  const int code = errno;
  struct stat info;
  if (code == EEXIST && ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return true;
  error = code == EEXIST ? "not a folder" : std::strerror(code);
  return false;
}

}  // namespace stavix
