#include "support/nw_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "core/page_geometry.h"
#include "nwfile/nw_reader.h"
#include "nwfile/nw_writer.h"
#include "nwfile/record_layout.h"

namespace stavix::testing {

std::vector<std::uint8_t> FileOfFarNotes(unsigned staves, unsigned heads, std::uint16_t baseline, std::int16_t y) {
  NwFile file;
  for (unsigned k = 1; k <= staves; ++k) {
    NwStaff& staff = file.staves.emplace_back();
    staff.baseline = baseline;
    staff.end_x = page::kStaffEndX;
    for (unsigned index = 1; index <= heads; ++index) {
      NwNote quarter;
      quarter.value_code = 3;
      staff.objects.push_back(
          MakeObject(page::kMusicStartX + 3 * static_cast<int>(index), y, glyph::kNoteHead, quarter));
    }
  }
  return NwFileBytes(file);
}

void ForEachObjectWithAnyBytes(
    const std::vector<std::uint8_t>& bytes,
    const std::function<void(const NwFile&, std::size_t staff, std::size_t object, std::uint8_t value)>& read) {
  std::string error;
  const std::optional<NwFile> file = ReadNwFile(bytes, error);
  ASSERT_TRUE(file.has_value()) << error;
  for (const std::uint8_t value : {std::uint8_t{0x80}, std::uint8_t{0xFF}, std::uint8_t{1}}) {
    std::size_t record = 1 + file->staves.size();
    for (std::size_t staff = 0; staff < file->staves.size(); ++staff) {
      for (std::size_t k = 0; k < file->staves[staff].objects.size(); ++k, ++record) {
        std::vector<std::uint8_t> changed = bytes;
        const auto start = changed.begin() + static_cast<std::ptrdiff_t>(kRecordSize * record);
        start[offset::kIndex] = value;
        std::fill(start + offset::kParameters, start + kRecordSize, value);
        const std::optional<NwFile> page = ReadNwFile(changed, error);
        ASSERT_TRUE(page.has_value()) << error;
        read(*page, staff, k, value);
      }
    }
  }
}

}  // namespace stavix::testing
