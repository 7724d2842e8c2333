// Bar lines, first and second repeat endings.
#pragma once

#include <cstdint>

#include "core/conversion_state.h"

namespace stavix {

// Places the bar line formed by a '|' (or "::") and the characters around it.
// An unknown form stops the conversion with "Invalid bar line: ".
void PlaceBarLine(ConversionState& state, char previous, char next, unsigned& counter);

// Draws the bracket and number of the waiting ending up to the x cursor.
void CloseEnding(ConversionState& state, unsigned& counter, std::uint16_t baseline);

// The x of the last bar line before `index`; where the staff's music starts
// (after its clef, key and time signatures) when there is none.
std::uint16_t LastBarLineX(const ConversionState& state, unsigned index);

}  // namespace stavix
