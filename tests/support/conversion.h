// Test helpers: whole conversions in memory, and a conversion state ready
// for placing objects on one staff.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "driver/memory_run.h"
#include "nwfile/nw_reader.h"
#include "scan/scan_state.h"

namespace stavix::testing {

// Converts tune `reference` of the ABC text in memory.
MemoryRun Convert(std::string_view abc, std::string_view reference = "1");

// "X:1", the header lines, then the body lines, each ended by a line feed.
std::string Tune(std::string_view header, std::string_view body);

// The NW file of a run that must have succeeded; the test fails when the run
// failed or the file breaks a structural rule.
NwFile ReadSuccessfulRun(const MemoryRun& run);

// Converts a tune and returns its NW file (see ReadSuccessfulRun).
NwFile ConvertToFile(std::string_view header, std::string_view body);

// The page the conversion builds for tune `reference` of the ABC text,
// nothing when the conversion stops.
std::optional<NwFile> ConvertToPage(std::string_view abc, std::uint16_t reference);

// A text piece of a staff as the page holds it.
struct PageText {
  int x;
  int y;
  int style;
  std::string text;
  friend bool operator==(const PageText&, const PageText&) = default;
};
std::ostream& operator<<(std::ostream& out, const PageText& text);

// The text pieces of a staff, in index order; with a style, only those of it.
std::vector<PageText> TextsOf(const NwStaff& staff, int style = 0);

// The last line the run printed (its message when it failed).
std::string LastLine(const MemoryRun& run);

// A state as the conversion loop has it when staff `staff` is scanned: the
// staff empty, unit length an eighth.
ConversionState StaffState(std::uint8_t staff = 1);

}  // namespace stavix::testing
