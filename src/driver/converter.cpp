/*
 * Runs one tune through a fixed chain of passes that share a ConversionState. ConvertTune finds
 * the tune first; ConvertFoundTune needs an input already placed at it.
 */
#include "driver/converter.h"

#include "driver/body_lines.h"
#include "driver/tune_header.h"
#include "driver/tune_search.h"
#include "nwfile/conversion_loop.h"
#include "nwfile/nw_layout.h"

namespace stavix {

void ConvertTune(ConversionState& state, AbcReader& input, OutputSink& output, Console& console) {
  FindTune(state, input, console);
  ConvertFoundTune(state, input, output, console);
}

void ConvertFoundTune(ConversionState& state, AbcReader& input, OutputSink& output, Console& console) {
  ReadTuneHeader(state, input, console);
  CountStaffLines(state, input);
  WriteNwHeader(state, output, console);
  AllocateWorkingArrays(state);
  StaffTablePass(state, output, console);
  ConversionLoop(state, input, output, console);
  // Has to follow the loop: it goes back to the table that StaffTablePass put into the output.
  RewriteStaffTable(state, output);
}

}  // namespace stavix
