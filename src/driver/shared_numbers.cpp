#include "driver/shared_numbers.h"

#include <optional>
#include <string_view>

#include "abc/abc_input.h"
#include "abc/text_blocks.h"
#include "abc/tune_search.h"
#include "core/fatal_error.h"

namespace stavix {

NumberSharing CountTunesNumbered(ByteSource& input, std::int32_t number) {
  SharedSourceReader source(input);
  AbcReader reader(source);
  NumberSharing sharing;
  std::uint64_t line_number = 0;
  bool in_text_block = false;
  while (!AtEndOfInput(reader)) {
    ++line_number;
    const std::string_view line = ReadLine(reader);
    if (ReadAsText(line, in_text_block)) continue;
    std::optional<std::int32_t> read;
    try {
      read = ReadXLineNumber(line);
    } catch (const FatalError&) {
      continue;  // an X: line without a number holds none
    }
    if (read != number) continue;
    if (++sharing.tunes == 1) sharing.first_line = line_number;
  }
  return sharing;
}

std::string DescribeSharing(const NumberSharing& sharing, std::int32_t number) {
  const std::string x = std::to_string(number);
  std::string text = std::to_string(sharing.tunes) + " tunes are numbered X:" + x +
                     ": this file holds the first, on line " + std::to_string(sharing.first_line) +
                     "; stavix-all converts them all, the others into " + x + "-2.nw";
  if (sharing.tunes > 2)
    text += sharing.tunes == 3 ? ", " + x + "-3.nw" : " to " + x + "-" + std::to_string(sharing.tunes) + ".nw";
  return text + ".";
}

}  // namespace stavix
