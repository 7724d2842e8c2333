// The conversion loop: every staff line of the tune body becomes one object
// block; field lines between them change the staves that follow.
#pragma once

#include "abc/abc_input.h"
#include "core/console.h"
#include "core/conversion_state.h"
#include "core/output_sink.h"

namespace stavix {

// Converts the staves of the body, from the input's current line on.
void ConversionLoop(ConversionState& state, AbcReader& input, OutputSink& output, Console& console);

}  // namespace stavix
