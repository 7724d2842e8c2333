// Reading NW files back: the header, the staves and their objects, and a
// check of every structural rule a written file must keep.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/records.h"

namespace stavix {

// One object record, with its fields by name.
struct NwObject {
  ObjectRecord bytes{};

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

  bool is_note_head() const { return kind() == kind::kNote && glyph() == glyph::kNoteHead; }
  bool is_grace_note() const { return is_note_head() && at(offset::kGraceFlag) == 1; }
  bool is_rest() const { return kind() == kind::kNote && glyph() == glyph::kRest; }
  std::uint8_t value_code() const { return at(offset::kValueCode); }
  std::int8_t staff_position() const { return static_cast<std::int8_t>(at(offset::kStaffPosition)); }
  std::uint8_t dots() const { return at(offset::kDots); }
  bool stem_down() const { return at(offset::kStemDown) == 1; }
  std::uint8_t previous_beam() const { return at(offset::kPreviousBeam); }
  std::uint8_t next_beam() const { return at(offset::kNextBeam); }
  // The characters of a text piece.
  std::string text() const;
};

struct NwStaff {
  StaffRecord record{};
  std::vector<NwObject> objects;  // objects[0] has index 1

  std::uint16_t baseline() const { return ReadWord(record, staff_offset::kBaseline); }
  std::uint8_t object_count() const { return record[staff_offset::kObjectCount]; }
  std::uint16_t end_x() const { return ReadWord(record, staff_offset::kEndX); }
  // The object of an index from 1; nullptr outside the staff.
  const NwObject* object(unsigned index) const {
    return index >= 1 && index <= objects.size() ? &objects[index - 1] : nullptr;
  }
};

// A text as the pieces of one splitting hold it: a piece of 12 characters
// goes on in the next object when that has the same style and height.
struct NwText {
  std::string characters;
  std::uint8_t style = 0;
  int y = 0;
  int left = 0;
  int right = 0;  // where the cell of its last character ends
  unsigned first_index = 0;
};

// The texts of a staff, each with all its pieces, in object order.
std::vector<NwText> WholeTexts(const NwStaff& staff);

struct NwFile {
  std::array<std::uint8_t, kRecordSize> header{};
  std::vector<NwStaff> staves;

  std::uint8_t staff_count() const { return header[kHeaderStaffCount]; }
};

// Parses the file, or says in one line why it is no NW file. A file longer
// than the largest NW file is none, so a reader never needs more of a file
// than kLargestNwFile + 1 bytes to tell.
std::optional<NwFile> ReadNwFile(std::span<const std::uint8_t> bytes, std::string& error);

// Every rule the file breaks, one line each; empty for a sound file.
std::vector<std::string> CheckNwFile(std::span<const std::uint8_t> bytes);

}  // namespace stavix
