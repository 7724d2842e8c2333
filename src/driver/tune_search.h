// Finding the wanted tune by the number on its X: line.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "driver/abc_input.h"
#include "driver/console.h"
#include "driver/conversion_state.h"

namespace stavix {

// The reference number of the third argument (its low 16 bits), or nothing
// when the argument is not a whole number.
std::optional<std::uint16_t> ReadReferenceArgument(std::string_view argument);

// True when the line's first two characters other than blanks, before any
// comment, are 'x' (either case) and ':'.
bool StartsLikeXLine(std::string_view line);

// The number of an X: line, when the line is one: nothing for other lines;
// throws the fatal exit for an X: line without a whole number.
std::optional<std::uint16_t> ReadXLineNumber(std::string_view line);

// Reads up to and including the X: line of the reference number, counting the
// lines read as the header line number. Reports a missing tune through the fatal exit.
void FindTune(ConversionState& state, AbcReader& input, Console& console);

}  // namespace stavix
