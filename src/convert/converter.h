// One conversion, from the tune search to the finished NW file.
#pragma once

#include "abc/abc_input.h"
#include "core/console.h"
#include "core/conversion_state.h"
#include "core/output_sink.h"

namespace stavix {

// Runs the passes after both files are open: tune search, header, count,
// NW header, working arrays, staff table, conversion loop and the rewrite of
// the staff table. A failure throws FatalError.
void ConvertTune(ConversionState& state, AbcReader& input, OutputSink& output, Console& console);

// The passes after the tune search, with the input just after the tune's X: line.
void ConvertFoundTune(ConversionState& state, AbcReader& input, OutputSink& output, Console& console);

}  // namespace stavix
