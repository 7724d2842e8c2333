/*
 * Finds the tune to convert by comparing the number asked for with those on the X: lines, and
 * leaves the reader just after the first line that matches. Both numbers are cut to 16 bits in the
 * same way, so larger ones still match.
 */
#include "driver/tune_search.h"

#include <string>

#include "driver/fatal_error.h"
#include "driver/text_utilities.h"
#include "driver/x_line_search.h"

namespace stavix {

std::optional<std::uint16_t> ReadReferenceArgument(std::string_view argument) {
  std::optional<std::int32_t> value = ReadWholeNumber(Text(argument));
  if (!value) return std::nullopt;
  // Keeps the low 16 bits: 70000 becomes 4464 and -1 becomes 65535.
  return static_cast<std::uint16_t>(static_cast<std::uint32_t>(*value) & 0xFFFF);
}

bool StartsLikeXLine(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i == line.size() || (line[i] != 'x' && line[i] != 'X')) return false;
  ++i;
  while (i < line.size() && IsBlank(line[i])) ++i;
  return i < line.size() && line[i] == ':';
}

std::optional<std::uint16_t> ReadXLineNumber(std::string_view line) {
  if (!StartsLikeXLine(line)) return std::nullopt;
  // "X: 12 % jig" becomes "x:12", and the right part without its first two characters is "12". The
  // check above guarantees that those two are there.
  Text compact = LowerCase(RemoveBlanks(StripComment(Text(line))));
  std::optional<std::int32_t> value =
      ReadWholeNumber(RightPart(compact, static_cast<std::uint8_t>(compact.size() - 2)));
  if (!value) FatalExit("Error - reference number expected after X:");
  return static_cast<std::uint16_t>(static_cast<std::uint32_t>(*value) & 0xFFFF);
}

void FindTune(ConversionState& state, AbcReader& input, Console& console) {
  console.Write("Finding X: reference for song...");
  const std::string number = std::to_string(state.reference_number);
  while (SeekNextXLine(input)) {
    // An X: line without a number throws here and ends the search.
    if (ReadXLineNumber(ReadLine(input)) == state.reference_number) {
      PrintLine(console, "Found reference for song #" + number + ".");
      return;
    }
  }
  PrintLine(console, "No reference found for song #" + number + ".");
  FatalExit("");
}

}  // namespace stavix
