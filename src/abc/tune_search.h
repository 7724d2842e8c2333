// Finding the wanted tune by the number on its X: line.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "abc/abc_input.h"
#include "abc/tune_fields.h"

namespace stavix {

// The number of an X: line, when the line is one: nothing for other lines;
// throws the fatal exit for an X: line without a whole number.
std::optional<std::uint16_t> ReadXLineNumber(std::string_view line);

// Reads up to and including the X: line of the reference number. A tune not
// in the input stops the conversion.
void FindTune(std::uint16_t reference_number, AbcReader& input);

}  // namespace stavix
