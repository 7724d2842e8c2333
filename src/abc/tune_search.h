// Finding the wanted tune by the number on its X: line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "abc/abc_input.h"
#include "abc/tune_fields.h"

namespace stavix {

// The number of an X: line as written, when the line is one: nothing for
// other lines; throws the fatal exit for an X: line without a whole number,
// placed on the line at `line_offset` when it is given.
std::optional<ReferenceNumber> ReadXLineNumber(std::string_view line,
                                               std::optional<std::uint64_t> line_offset = std::nullopt);

// The numbers a tune is found by, those its file can be named by: 0 and up,
// however large, each only by an X: line that holds exactly it.
bool CanFindATune(ReferenceNumber reference_number);

// Reads up to and including the X: line that holds the reference number
// exactly. A tune not in the input stops the conversion, at once for a number
// that finds none.
void FindTune(ReferenceNumber reference_number, AbcReader& input);

// The message of a search that found no tune of the number.
std::string NoTuneFound(ReferenceNumber reference_number);

}  // namespace stavix
