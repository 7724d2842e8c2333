/*
 * Joins text and line break first, so the console gets one Write.
 */
#include "core/console.h"

namespace stavix {

void PrintLine(Console& console, std::string_view text) {
  std::string line(text);
  line += '\n';
  console.Write(line);
}

}  // namespace stavix
