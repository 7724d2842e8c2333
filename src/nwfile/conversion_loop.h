// The conversion loop: every staff line of the tune body becomes one object
// block; field lines between them change the staves that follow.
#pragma once

#include "driver/abc_input.h"
#include "driver/console.h"
#include "driver/conversion_state.h"
#include "nwfile/output_sink.h"

namespace stavix {

// Applies an inline K:, L:, M:, Q: or S: line to the header fields.
void ApplyFieldLine(ConversionState& state, const Text& line);

// The unit length code of the length and meter fields; a length field that
// names no note value stops the conversion.
std::uint8_t UnitLengthOrFail(const ConversionState& state);

// Converts the staves of the body, from the input's current line on.
void ConversionLoop(ConversionState& state, AbcReader& input, OutputSink& output, Console& console);

}  // namespace stavix
