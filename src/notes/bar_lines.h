// Bar lines and repeat endings.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/conversion_state.h"
#include "core/text_utilities.h"

namespace stavix {

// Places the bar line formed by a '|' (or "::") and the characters around it;
// `after` is the line after the '|', where the number of an ending it opens
// ("|2", ":|3", "|1,3") stands (the next character alone when it is empty).
// An unknown form stops the conversion with "Invalid bar line: ".
void PlaceBarLine(ConversionState& state, char previous, char next, unsigned& counter,
                  std::string_view after = {});

// Draws the bracket and number of the waiting ending up to the x cursor.
void CloseEnding(ConversionState& state, unsigned& counter, std::uint16_t baseline);

// The number of an ending written at the start of the text: digits, and
// lists or ranges of them ("3", "1,3", "1-3"); empty when no digit stands there.
Text ReadEndingLabel(std::string_view text);

// The x of the last bar line before `index`, 70 (where music starts) when there is none.
std::uint16_t LastBarLineX(const ConversionState& state, unsigned index);

}  // namespace stavix
