#include "abc/tune_search.h"

#include <string>

#include "abc/x_line_search.h"
#include "core/fatal_error.h"
#include "core/text_utilities.h"

namespace stavix {

std::optional<std::int32_t> ReadXLineNumber(std::string_view line) {
  if (!StartsLikeXLine(line)) return std::nullopt;
  Text compact = LowerCase(RemoveBlanks(StripComment(Text(line))));
  std::optional<std::int32_t> value =
      ReadWholeNumber(RightPart(compact, static_cast<std::uint8_t>(compact.size() - 2)));
  if (!value) FatalExit("Error - reference number expected after X:");
  return value;
}

bool CanFindATune(std::int32_t reference_number) { return reference_number >= 0 && reference_number <= 65535; }

void FindTune(std::int32_t reference_number, AbcReader& input) {
  if (!CanFindATune(reference_number)) FatalExit(NoTuneFound(reference_number));
  while (SeekNextXLine(input)) {
    if (ReadXLineNumber(ReadLine(input)) == reference_number) return;
  }
  FatalExit(NoTuneFound(reference_number));
}

std::string NoTuneFound(std::int32_t reference_number) {
  return "No reference found for song #" + std::to_string(reference_number) + ".";
}

}  // namespace stavix
