#include "driver/stdout_console.h"

#include <unistd.h>

#include <cerrno>

namespace stavix {

void StdoutConsole::Write(std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere to report a console that cannot be written
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace stavix
