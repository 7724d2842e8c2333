#include "support/nw_files.h"

#include "core/page_geometry.h"

namespace stavix::testing {

std::vector<std::uint8_t> FileOfFarNotes(unsigned staves, unsigned heads, std::uint16_t baseline, std::int16_t y) {
  std::vector<std::uint8_t> bytes(kNwHeader.begin(), kNwHeader.end());
  bytes[kHeaderStaffCount] = static_cast<std::uint8_t>(staves);
  for (unsigned k = 1; k <= staves; ++k) {
    StaffRecord staff = MakeStaffRecord(k);
    WriteWord(staff, staff_offset::kBaseline, baseline);
    staff[staff_offset::kObjectCount] = static_cast<std::uint8_t>(heads);
    bytes.insert(bytes.end(), staff.begin(), staff.end());
  }
  for (unsigned k = 1; k <= staves; ++k) {
    for (unsigned index = 1; index <= heads; ++index) {
      ObjectRecord head{};
      head[offset::kStaff] = static_cast<std::uint8_t>(k);
      head[offset::kIndex] = static_cast<std::uint8_t>(index);
      WriteWord(head, offset::kX, static_cast<int>(page::kMusicStartX + 3 * index));
      WriteWord(head, offset::kY, y);
      head[offset::kGlyph] = glyph::kNoteHead;
      head[offset::kKind] = kind::kNote;
      head[offset::kValueCode] = 3;
      bytes.insert(bytes.end(), head.begin(), head.end());
    }
  }
  return bytes;
}

}  // namespace stavix::testing
