/*
 * Writes the fixed banner and usage texts to whatever console the caller passes; neither function
 * keeps state or depends on the other having run.
 */
#include "driver/banner.h"

#include <string>

namespace stavix {

void PrintBanner(Console& console) {
  console.Write(
      "                        -=-\n"
      "STAVIX - ABC Music Notation to Noteworthy Converter\n"
      "\n");
  // The version constant is a string_view, which + does not join to a literal, so it is copied
  // into a std::string first.
  console.Write(" Version " + std::string(kStavixVersion) + ", by the STAVIX developers, 2026\n");
  console.Write(
      "     Home page: none published; see README.md that comes with STAVIX\n"
      "          E-mail: none published; report problems to whoever gave you this copy\n"
      "                        -=-\n"
      "\n");
}

void PrintUsage(Console& console) {
  console.Write(
      "Command line:\n"
      "\n"
      "  STAVIX <ABC file [.ABC]> <Output file [.NW]> <ABC Reference Number>\n"
      "\n"
      "<ABC file> is the ABC music file - .ABC extension will be added.\n"
      "<Output file> is the file to create - .NW extension will be added.\n"
      "<ABC Reference Number> is the ABC numeric X: reference.\n");
}

}  // namespace stavix
