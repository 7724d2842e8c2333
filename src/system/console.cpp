/*
 * Ends printed lines with a newline and masks control characters.
 */
#include "system/console.h"

namespace stavix {

void PrintLine(Console& console, std::string_view text) {
  std::string line(text);
  line += '\n';
  console.Write(line);
}

std::string ConsoleSafe(std::string_view text) {
  std::string safe(text);
  for (char& c : safe) {
    // Unsigned, since a signed char from 128 up would compare below 32.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 32 && c != '\t') || byte == 127) c = '?';
  }
  return safe;
}

}  // namespace stavix
