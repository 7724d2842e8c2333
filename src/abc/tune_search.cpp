#include "abc/tune_search.h"

#include <string>

#include "abc/x_line_search.h"
#include "core/fatal_error.h"
#include "core/text_utilities.h"

namespace stavix {

std::optional<std::uint16_t> ReadXLineNumber(std::string_view line) {
  if (!StartsLikeXLine(line)) return std::nullopt;
  Text compact = LowerCase(RemoveBlanks(StripComment(Text(line))));
  std::optional<std::int32_t> value =
      ReadWholeNumber(RightPart(compact, static_cast<std::uint8_t>(compact.size() - 2)));
  if (!value) FatalExit("Error - reference number expected after X:");
  return static_cast<std::uint16_t>(static_cast<std::uint32_t>(*value) & 0xFFFF);
}

void FindTune(const TuneHeader& header, AbcReader& input, Console& console) {
  console.Write("Finding X: reference for song...");
  const std::string number = std::to_string(header.reference_number);
  while (SeekNextXLine(input)) {
    if (ReadXLineNumber(ReadLine(input)) == header.reference_number) {
      PrintLine(console, "Found reference for song #" + number + ".");
      return;
    }
  }
  FatalExit("No reference found for song #" + number + ".");
}

}  // namespace stavix
