// An object as the NW file holds it: its 22 bytes as the writer lays them
// out, for tests that check what a step leaves in the file, byte by byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/nw_page.h"
#include "nwfile/record_layout.h"
#include "scan/scan_state.h"

namespace stavix::testing {

struct RecordView {
  Record bytes{};

  std::uint8_t staff() const { return bytes[offset::kStaff]; }
  std::uint8_t index() const { return bytes[offset::kIndex]; }
  std::uint16_t x() const { return ReadWord(bytes, offset::kX); }
  std::uint16_t y() const { return ReadWord(bytes, offset::kY); }
  std::int16_t signed_x() const { return static_cast<std::int16_t>(x()); }
  std::int16_t signed_y() const { return static_cast<std::int16_t>(y()); }
  std::uint8_t glyph() const { return bytes[offset::kGlyph]; }
  std::uint8_t kind() const { return bytes[offset::kKind]; }
  std::uint8_t at(int record_offset) const { return bytes[static_cast<std::size_t>(record_offset)]; }
  std::int16_t signed_word(int record_offset) const {
    return static_cast<std::int16_t>(ReadWord(bytes, record_offset));
  }
  // The characters of a text piece.
  std::string text() const;
  // Note heads and rests.
  bool is_note_head() const { return kind() == kind::kNote && glyph() == glyph::kNoteHead; }
  bool is_grace_note() const { return is_note_head() && at(offset::kGraceFlag) == 1; }
  bool is_rest() const { return kind() == kind::kNote && glyph() == glyph::kRest; }
  std::uint8_t value_code() const { return at(offset::kValueCode); }
  std::int8_t staff_position() const { return static_cast<std::int8_t>(at(offset::kStaffPosition)); }
  std::uint8_t dots() const { return at(offset::kDots); }
  bool stem_down() const { return at(offset::kStemDown) == 1; }
  std::uint8_t previous_beam() const { return at(offset::kPreviousBeam); }
  std::uint8_t next_beam() const { return at(offset::kNextBeam); }
  bool operator==(const RecordView&) const = default;
};

// The record of the object as object `index` of staff `staff`.
RecordView RecordOf(const NwObject& object, unsigned staff = 1, unsigned index = 1);

// The records of a staff's objects, in index order.
std::vector<RecordView> Records(const NwStaff& staff, unsigned staff_number = 1);

// The record of object `index` (from 1) of a staff; an empty record outside it.
RecordView RecordIn(const NwStaff& staff, unsigned index, unsigned staff_number = 1);

// The record of object `index` of the staff being converted.
RecordView RecordAt(const ConversionState& state, unsigned index);

}  // namespace stavix::testing
