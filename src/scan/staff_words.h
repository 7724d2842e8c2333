// The words of a song set to the notes of the staff being scanned.
#pragma once

#include <string>
#include <vector>

#include "scan/scan_state.h"

namespace stavix {

// Sets the syllables of the verses written after a music line to its notes,
// objects `from` to `to` of the staff (a staff joined from several lines
// takes the verses of each). Verses past the ones a staff can show go to the
// words after the tune.
void SetStaffWords(ConversionState& state, const std::vector<std::string>& verses, unsigned from, unsigned to);

}  // namespace stavix
