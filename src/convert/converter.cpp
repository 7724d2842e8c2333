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
  // The staves the body makes are known only once it is scanned: the staff
  // count is theirs.
  const std::optional<ScannedBody> scanned = ScanBodyAhead(state, input);
  if (scanned) state.header.staff_count = static_cast<std::uint8_t>(scanned->staves.size());
  WriteNwHeader(state.header, output, console);
  AllocateWorkingArrays(state);
  StaffTablePass(state, output, console);
  ConversionLoop(state, input, output, console, scanned ? &*scanned : nullptr);
  RewriteStaffTable(state, output);
}

}  // namespace stavix
