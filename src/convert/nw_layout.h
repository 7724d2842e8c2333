// The NW file: its header, the staff table, and the object block of each staff.
#pragma once

#include <cstdint>

#include "core/console.h"
#include "core/conversion_state.h"
#include "core/output_sink.h"

namespace stavix {

// Prints the step, writes the 22 header bytes.
void WriteNwHeader(const TuneHeader& header, OutputSink& output, Console& console);

// Allocates the staff table, side records and object array, reporting shortage.
void AllocateWorkingArrays(ConversionState& state);


// Fills the staff table and reserves its place in the file.
void StaffTablePass(ConversionState& state, OutputSink& output, Console& console);

// Writes object records 1 to n of the object array.
void WriteObjectBlock(const ConversionState& state, unsigned n, OutputSink& output);

// Writes the completed staff table over its reserved place and frees the arrays.
void RewriteStaffTable(ConversionState& state, OutputSink& output);

}  // namespace stavix
