#include "driver/shared_numbers.h"

#include <optional>
#include <string_view>

#include "abc/abc_input.h"
#include "abc/text_blocks.h"
#include "abc/tune_search.h"
#include "abc/x_line_search.h"
#include "core/fatal_error.h"

namespace stavix {

namespace {

// The number of the X: line, or nothing for another line or an X: line without one.
std::optional<ReferenceNumber> NumberOf(std::string_view line) {
  try {
    return ReadXLineNumber(line);
  } catch (const FatalError&) {
    return std::nullopt;
  }
}

}  // namespace

NumberSharing CountTunesNumbered(ByteSource& input, ReferenceNumber number) {
  NumberSharing sharing;
  {
    // The quick walk from X: line to X: line counts the tunes; it counts no lines.
    SharedSourceReader source(input);
    AbcReader reader(source);
    while (SeekNextXLine(reader)) {
      if (NumberOf(ReadLine(reader)) == number) ++sharing.tunes;
    }
  }
  if (sharing.tunes < 2) return sharing;
  // A shared number: line by line up to its first tune, whose line is told.
  SharedSourceReader source(input);
  AbcReader reader(source);
  std::uint64_t line_number = 0;
  bool in_text_block = false;
  while (!AtEndOfInput(reader)) {
    ++line_number;
    const std::string_view line = ReadLine(reader);
    if (ReadAsText(line, in_text_block) || NumberOf(line) != number) continue;
    sharing.first_line = line_number;
    break;
  }
  return sharing;
}

std::string DescribeSharing(const NumberSharing& sharing, ReferenceNumber number) {
  const std::string x = std::to_string(number);
  std::string text = std::to_string(sharing.tunes) + " tunes are numbered X:" + x +
                     ": this file holds the first, on line " + std::to_string(sharing.first_line) +
                     "; stavix-all converts them all, the others into " + x + "-2.nw";
  if (sharing.tunes > 2)
    text += sharing.tunes == 3 ? ", " + x + "-3.nw" : " to " + x + "-" + std::to_string(sharing.tunes) + ".nw";
  return text + ".";
}

}  // namespace stavix
