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

void FindTune(std::uint16_t reference_number, AbcReader& input) {
  while (SeekNextXLine(input)) {
    if (ReadXLineNumber(ReadLine(input)) == reference_number) return;
  }
  FatalExit("No reference found for song #" + std::to_string(reference_number) + ".");
}

}  // namespace stavix
