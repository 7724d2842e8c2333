#include "support/conversion.h"

#include <gtest/gtest.h>

#include "abc/body_lines.h"
#include "abc/tune_header.h"
#include "abc/tune_search.h"
#include "convert/converter.h"
#include "core/fatal_error.h"
#include "core/staff_draft.h"
#include "support/page_fields.h"

namespace stavix::testing {

MemoryRun Convert(std::string_view abc, std::string_view reference) { return RunInMemory(abc, reference); }

std::string Tune(std::string_view header, std::string_view body) {
  std::string abc = "X:1\n";
  abc += header;
  if (!header.empty() && header.back() != '\n') abc += '\n';
  abc += body;
  if (!body.empty() && body.back() != '\n') abc += '\n';
  return abc;
}

NwFile ReadSuccessfulRun(const MemoryRun& run) {
  EXPECT_EQ(run.status, 0) << run.console;
  std::string error;
  std::optional<NwFile> file = ReadNwFile(run.output, error);
  EXPECT_TRUE(file.has_value()) << error;
  for (const std::string& problem : CheckNwFile(run.output)) ADD_FAILURE() << problem;
  return file.value_or(NwFile{});
}

NwFile ConvertToFile(std::string_view header, std::string_view body) {
  return ReadSuccessfulRun(Convert(Tune(header, body)));
}

std::optional<NwFile> ConvertToPage(std::string_view abc, std::uint16_t reference) {
  MemorySource source(abc);
  AbcReader reader(source);
  ConversionState state;
  state.header.reference_number = reference;
  try {
    FindTune(state.header.reference_number, reader);
    ReadTuneHeader(state.header, state.words.words_lines, reader);
    CountStaffLines(state.header, reader);
    return ConvertBody(state, reader);
  } catch (const FatalError&) {
    return std::nullopt;
  }
}

std::ostream& operator<<(std::ostream& out, const PageText& text) {
  return out << "{" << text.x << ", " << text.y << ", style " << text.style << ", \"" << text.text << "\"}";
}

std::vector<PageText> TextsOf(const NwStaff& staff, int style) {
  std::vector<PageText> texts;
  for (const NwObject& o : staff.objects) {
    const NwText* text = o.As<NwText>();
    if (text == nullptr || (style != 0 && text->style != style)) continue;
    texts.push_back({o.signed_x(), o.signed_y(), text->style, std::string(text->view())});
  }
  return texts;
}

std::string LastLine(const MemoryRun& run) {
  std::string_view text = run.console;
  while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  std::size_t start = text.rfind('\n');
  return std::string(start == std::string_view::npos ? text : text.substr(start + 1));
}

ConversionState StaffState(std::uint8_t staff) {
  ConversionState state;
  state.scan.current_staff = staff;
  state.scan.unit_length_code = 4;
  state.scan.x_cursor = 70;
  ResetDraft(state.draft);
  return state;
}

}  // namespace stavix::testing
