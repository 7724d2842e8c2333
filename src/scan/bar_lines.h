// Bar lines and repeat endings.
#pragma once

#include <cstdint>

#include "abc/music_tokens.h"
#include "scan/scan_state.h"

namespace stavix {

// Places the bar line of the token, whose form its neighbours make: the ':'
// or '[' before its '|', the '|', ':' or ']' after it, or the number of the
// ending it opens ("|2", ":|3", "|1,3"). An unknown form stops the
// conversion with "Invalid bar line: ".
void PlaceBarLine(ConversionState& state, const MusicToken& token, unsigned& counter);

// Draws the bracket and number of the waiting ending up to the x cursor.
void CloseEnding(ConversionState& state, unsigned& counter, std::uint16_t baseline);

// The x of the last bar line before `index`; where the staff's music starts
// (after its clef, key and time signatures) when there is none.
std::uint16_t LastBarLineX(const ConversionState& state, unsigned index);

}  // namespace stavix
