#include "convert/converter.h"

#include "abc/body_lines.h"
#include "abc/tune_header.h"
#include "abc/tune_search.h"
#include "convert/conversion_loop.h"
#include "convert/nw_layout.h"

namespace stavix {

void ConvertTune(ConversionState& state, AbcReader& input, OutputSink& output, Console& console) {
  FindTune(state.header, input, console);
  ConvertFoundTune(state, input, output, console);
}

void ConvertFoundTune(ConversionState& state, AbcReader& input, OutputSink& output, Console& console) {
  ReadTuneHeader(state, input, console);
  CountStaffLines(state.header, input);
  // A line with no note, rest or bar line makes no staff: the staves are
  // counted by scanning the body once.
  if (const std::optional<unsigned> staves = CountStaves(state, input)) {
    state.header.staff_count = static_cast<std::uint8_t>(*staves);
  }
  WriteNwHeader(state.header, output, console);
  AllocateWorkingArrays(state);
  StaffTablePass(state, output, console);
  ConversionLoop(state, input, output, console);
  RewriteStaffTable(state, output);
}

}  // namespace stavix
