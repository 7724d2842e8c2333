// The conversion loop: every staff line of the tune body becomes one object
// block; field lines between them change the staves that follow.
#pragma once

#include <optional>

#include "abc/abc_input.h"
#include "core/console.h"
#include "core/conversion_state.h"
#include "core/output_sink.h"

namespace stavix {

// Converts the staves of the body, from the input's current line on.
void ConversionLoop(ConversionState& state, AbcReader& input, OutputSink& output, Console& console);

// The number of staves the body makes (lines without notes, rests or bar
// lines make none), found by scanning it on a copy of the state; nothing when
// the scan stops with a message, which the conversion then gives. The input
// is left at the first body line.
std::optional<unsigned> CountStaves(const ConversionState& state, AbcReader& input);

}  // namespace stavix
