// The page model: an NW file as staves of objects, each object with the
// fields of its kind by name. The conversion builds it, the writer turns it
// into the file's bytes, the reader turns the bytes back into it; nothing else
// knows where a field lies in a record.
#pragma once

#include <array>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <variant>
#include <vector>

#include "core/nw_format.h"

namespace stavix {

// Object indexes run from 1 within a staff; 0 names no object.
using ObjectIndex = std::uint8_t;

struct NwClef {
  std::uint8_t type = clef_type::kTreble;  // 0 treble, 1 bass, 2 alto, 3 tenor
  bool operator==(const NwClef&) const = default;
};

struct NwKeySignature {
  std::int8_t sharps = 0;  // negative for flats
  bool operator==(const NwKeySignature&) const = default;
};

// One number of a time signature; its glyph shows the digit.
struct NwTimeNumber {
  bool operator==(const NwTimeNumber&) const = default;
};

struct NwTimeSymbol {
  bool cut = false;  // cut time, else common time
  bool operator==(const NwTimeSymbol&) const = default;
};

struct NwBarLine {
  std::uint8_t style = bar_style::kSingle;
  bool operator==(const NwBarLine&) const = default;
};

// A note head, a grace note or a rest (the glyph tells a rest from a head).
struct NwNote {
  std::uint8_t value_code = 0;  // 0 double whole to 7 sixty-fourth
  std::int8_t staff_position = 0;
  std::uint8_t dots = 0;
  bool stem_down = false;
  ObjectIndex previous_beam = 0;
  ObjectIndex next_beam = 0;
  bool rest = false;  // set on rests
  bool staccato = false;
  bool grace = false;
  bool operator==(const NwNote&) const = default;
};

// An accidental before a note; also the natural bagpipe music shows after its key.
struct NwAccidental {
  std::int8_t staff_position = 0;
  std::int8_t value = 0;  // -2 double flat, -1 flat, 0 natural, 1 sharp, 2 double sharp
  bool grace = false;     // before a grace note
  bool operator==(const NwAccidental&) const = default;
};

// One piece of a text, of at most 12 characters: a longer text goes on in
// the next object.
struct NwText {
  std::uint8_t style = text_style::kAnnotation;
  std::uint8_t length = 0;
  std::array<char, kTextPieceLength> characters{};

  std::string_view view() const { return {characters.data(), length < kTextPieceLength ? length : kTextPieceLength}; }
  bool operator==(const NwText&) const = default;
};

// A straight line from (x, y) to (x + dx, y + dy).
struct NwLine {
  std::int16_t dx = 0;
  std::int16_t dy = 0;
  bool operator==(const NwLine&) const = default;
};

// One of the three points of a tie or slur, linked to the others.
struct NwCurvePoint {
  ObjectIndex next = 0;
  ObjectIndex previous = 0;
  std::uint16_t top = 0;  // the curve's bounds in y
  std::uint16_t bottom = 0;
  bool operator==(const NwCurvePoint&) const = default;
};

// A symbol above a note (roll, bows) or the tempo note: its glyph says which.
struct NwSymbol {
  bool operator==(const NwSymbol&) const = default;
};

// A record of a kind the format does not define, as a file read back holds it.
struct NwOtherKind {
  std::uint8_t kind = 0;
  std::array<std::uint8_t, kRecordSize - 8> parameters{};
  bool operator==(const NwOtherKind&) const = default;
};

// The first alternative is the all-zero record: a treble clef type with glyph 0.
using NwContent = std::variant<NwClef, NwKeySignature, NwTimeNumber, NwTimeSymbol, NwBarLine, NwNote, NwAccidental,
                               NwText, NwLine, NwCurvePoint, NwSymbol, NwOtherKind>;

struct NwObject {
  std::uint16_t x = 0;  // words of the page; a position left of or above the page is stored in two's complement
  std::uint16_t y = 0;
  std::uint8_t glyph = 0;
  NwContent content;

  std::int16_t signed_x() const { return static_cast<std::int16_t>(x); }
  std::int16_t signed_y() const { return static_cast<std::int16_t>(y); }
  // The record's kind code.
  std::uint8_t kind() const;

  // The kind code of each alternative of the content, in its order.
  static constexpr std::uint8_t kKindCodes[] = {
      kind::kClef,       kind::kKeySignature, kind::kTimeNumber, kind::kTimeSymbol, kind::kBarLine, kind::kNote,
      kind::kAccidental, kind::kText,         kind::kLine,       kind::kCurvePoint, kind::kSymbol};

  template <typename Fields>
  const Fields* As() const {
    return std::get_if<Fields>(&content);
  }
  template <typename Fields>
  Fields* As() {
    return std::get_if<Fields>(&content);
  }
  bool IsNoteHead() const { return As<NwNote>() != nullptr && glyph == glyph::kNoteHead; }
  bool IsGraceNote() const { return IsNoteHead() && As<NwNote>()->grace; }
  bool IsRest() const { return As<NwNote>() != nullptr && glyph == glyph::kRest; }

  bool operator==(const NwObject&) const = default;
};

struct NwStaff {
  std::uint16_t baseline = 0;     // the y of its middle line
  std::uint16_t end_x = 0;        // where its lines end
  std::vector<NwObject> objects;  // objects[0] has index 1

  // The object of an index from 1; nullptr outside the staff.
  const NwObject* object(unsigned index) const {
    return index >= 1 && index <= objects.size() ? &objects[index - 1] : nullptr;
  }
  bool operator==(const NwStaff&) const = default;
};

// The whole file: its header holds nothing but the count of the staves.
struct NwFile {
  std::vector<NwStaff> staves;
  bool operator==(const NwFile&) const = default;
};

inline std::uint8_t NwObject::kind() const {
  const std::size_t alternative = content.index();
  if (alternative < std::size(kKindCodes)) return kKindCodes[alternative];
  return std::get<NwOtherKind>(content).kind;
}
static_assert(std::size(NwObject::kKindCodes) + 1 == std::variant_size_v<NwContent>);

// An object of a kind's fields at (x, y) with a glyph.
template <typename Fields>
NwObject MakeObject(int x, int y, std::uint8_t glyph_code, Fields fields) {
  return {static_cast<std::uint16_t>(x & 0xFFFF), static_cast<std::uint16_t>(y & 0xFFFF), glyph_code,
          NwContent(fields)};
}

// A text piece of the first 12 characters of `characters`.
NwText MakeTextPiece(std::uint8_t style, std::string_view characters);

}  // namespace stavix
