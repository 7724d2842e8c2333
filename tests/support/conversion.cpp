#include "support/conversion.h"

#include <gtest/gtest.h>

#include "convert/nw_layout.h"
#include "core/object_record.h"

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

std::ostream& operator<<(std::ostream& out, const PageText& text) {
  return out << "{" << text.x << ", " << text.y << ", style " << text.style << ", \"" << text.text << "\"}";
}

std::vector<PageText> TextsOf(const NwStaff& staff, int style) {
  std::vector<PageText> texts;
  for (const NwObject& o : staff.objects) {
    if (o.kind() != kind::kText || (style != 0 && o.at(offset::kTextStyle) != style)) continue;
    texts.push_back({o.signed_x(), o.signed_y(), o.at(offset::kTextStyle), o.text()});
  }
  return texts;
}

std::string LastLine(const MemoryRun& run) {
  std::string_view text = run.console;
  while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  std::size_t start = text.rfind('\n');
  return std::string(start == std::string_view::npos ? text : text.substr(start + 1));
}

ConversionState StaffState(std::uint8_t staff, std::uint8_t staff_count) {
  ConversionState state;
  state.header.staff_count = staff_count;
  AllocateWorkingArrays(state);
  for (unsigned k = 1; k <= staff_count; ++k) StaffRecordOf(state, k) = MakeStaffRecord(k);
  state.scan.current_staff = staff;
  state.scan.unit_length_code = 4;
  state.scan.x_cursor = 70;
  ClearStaffObjects(state);
  return state;
}

}  // namespace stavix::testing
