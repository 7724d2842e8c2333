/*
 * Moves from one X: line to the next and compares the number on each with the wanted one. FindTune
 * reads the matching line, so the reader then stands at the header lines after it.
 */
#include "abc/tune_search.h"

#include <string>

#include "abc/x_line_search.h"
#include "core/fatal_error.h"
#include "core/text_utilities.h"

namespace stavix {

std::optional<ReferenceNumber> ReadXLineNumber(std::string_view line, std::optional<std::uint64_t> line_offset) {
  if (!StartsLikeXLine(line)) return std::nullopt;
  // With blanks and comment gone, "X : 12 % reel" becomes "x:12", so the number starts at index 2.
  Text compact = LowerCase(RemoveBlanks(StripComment(Text(line))));
  std::optional<ReferenceNumber> value = ReadWideWholeNumber(compact.view().substr(2));
  if (!value) {
    std::optional<AbcPlace> where;
    if (line_offset) where = AbcPlace{*line_offset, TrimBlanks(StripComment(Text(line))).str()};
    FatalExitAt(where, "Error - reference number expected after X:");
  }
  return value;
}

bool CanFindATune(ReferenceNumber reference_number) { return reference_number >= 0; }

void FindTune(ReferenceNumber reference_number, AbcReader& input) {
  if (!CanFindATune(reference_number)) FatalExit(NoTuneFound(reference_number));
  while (SeekNextXLine(input)) {
    const std::string_view line = ReadLine(input);
    // An X: line without a whole number stops the conversion here, even when the wanted tune comes
    // later.
    if (ReadXLineNumber(line, input.line_start) == reference_number) return;
  }
  FatalExit(NoTuneFound(reference_number));
}

std::string NoTuneFound(ReferenceNumber reference_number) {
  return "No reference found for song #" + std::to_string(reference_number) + ".";
}

}  // namespace stavix
