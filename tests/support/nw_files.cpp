#include "support/nw_files.h"

#include "core/page_geometry.h"
#include "nwfile/nw_writer.h"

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

}  // namespace stavix::testing
