// The NW file's records and numbers: the header, staff records, object
// records with their kinds, glyphs and styles, the page geometry, and the side
// records that accompany objects while their staff is being converted.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace stavix {

inline constexpr std::size_t kRecordSize = 22;
inline constexpr unsigned kMaxObjects = 255;
inline constexpr unsigned kMaxStaves = 255;          // the staff count is one byte of the NW header
inline constexpr std::size_t kTextPieceLength = 12;  // characters of one text piece

using ObjectRecord = std::array<std::uint8_t, kRecordSize>;
using StaffRecord = std::array<std::uint8_t, kRecordSize>;

// The NW header: the same 22 bytes for every tune but byte 0, the staff count.
inline constexpr std::array<std::uint8_t, kRecordSize> kNwHeader = {0, 0, 0, 0, 0, 3, 3, 10, 200, 0, 1,
                                                                    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
inline constexpr std::size_t kHeaderStaffCount = 0;

// The largest NW file there can be: the header, 255 staff records and 255
// objects on every staff, as the staff and object counts are single bytes.
inline constexpr std::size_t kLargestNwFile = kRecordSize * (1 + kMaxStaves + std::size_t{kMaxStaves} * kMaxObjects);
static_assert(kLargestNwFile == 1'436'182);

// Page geometry, in page units; y grows downwards.
namespace page {
inline constexpr int kStaffSpacing = 90;  // staff k's baseline is 90 k - 15
inline constexpr std::uint16_t kClefX = 40;
// Where the staff scan starts, and an ending with no bar line before it.
inline constexpr std::uint16_t kMusicStartX = 70;
// The right end of a full staff; the credit lines end there too.
inline constexpr std::uint16_t kStaffEndX = 960;
inline constexpr int kJustifiedRightEdge = 955;  // where justification puts a staff's last object
inline constexpr int kFinalSingleBarX = 958;     // a single bar line that ends a justified staff
inline constexpr int kShortStaffLimit = 950;     // a last staff ending before this x is drawn in
inline constexpr int kTitleCentreX = 477;
// A note head's centre lies this far right of its x.
inline constexpr int kNoteHeadCentreDx = 4;
// Annotations stand this far above their staff's baseline: the texts of a
// staff begin this far below the baseline of the staff before it.
inline constexpr int kAnnotationRise = 45;
inline constexpr int kGraceStep = 15;  // how far the scan moves on after a grace note
}  // namespace page

// The baseline of staff k (from 1): the y of its middle line, which its clef
// and key signature carry.
inline constexpr int StaffBaselineOf(unsigned k) { return page::kStaffSpacing * static_cast<int>(k) - 15; }

// Byte offsets within a staff record.
namespace staff_offset {
inline constexpr int kBaseline = 0;
inline constexpr int kObjectCount = 7;
inline constexpr int kEndX = 10;
}  // namespace staff_offset

// Byte offsets within an object record.
namespace offset {
inline constexpr int kStaff = 0;
inline constexpr int kIndex = 1;
inline constexpr int kX = 2;
inline constexpr int kY = 4;
inline constexpr int kGlyph = 6;
inline constexpr int kKind = 7;
// Note heads and rests.
inline constexpr int kValueCode = 8;
inline constexpr int kStaffPosition = 9;
inline constexpr int kDots = 10;
inline constexpr int kStemDown = 11;
inline constexpr int kPreviousBeam = 12;
inline constexpr int kNextBeam = 13;
inline constexpr int kRestFlag = 14;
inline constexpr int kStaccato = 16;
inline constexpr int kGraceFlag = 20;
// Bar lines.
inline constexpr int kBarStyle = 8;
// Text pieces.
inline constexpr int kTextStyle = 8;
inline constexpr int kCharacterCount = 9;
inline constexpr int kCharacters = 10;
// Clefs, key signatures and time signature symbols.
inline constexpr int kClefType = 8;
inline constexpr int kSharps = 8;  // signed, negative for flats
inline constexpr int kCutFlag = 8;  // 0 common time, 1 cut time
// Accidentals.
inline constexpr int kAccidentalPosition = 8;
inline constexpr int kAccidentalValue = 9;
inline constexpr int kAccidentalGrace = 10;
// Lines.
inline constexpr int kDx = 8;
inline constexpr int kDy = 10;
// Curve points.
inline constexpr int kCurveFlag = 8;  // always 1
inline constexpr int kCurveNext = 9;
inline constexpr int kCurvePrevious = 10;
inline constexpr int kCurveTop = 11;
inline constexpr int kCurveBottom = 13;
}  // namespace offset

namespace kind {
inline constexpr std::uint8_t kClef = 0;
inline constexpr std::uint8_t kKeySignature = 1;
inline constexpr std::uint8_t kTimeNumber = 2;
inline constexpr std::uint8_t kTimeSymbol = 3;
inline constexpr std::uint8_t kBarLine = 4;
inline constexpr std::uint8_t kNote = 5;  // note heads, grace notes and rests
inline constexpr std::uint8_t kAccidental = 7;
inline constexpr std::uint8_t kText = 9;
inline constexpr std::uint8_t kLine = 11;
inline constexpr std::uint8_t kCurvePoint = 12;
inline constexpr std::uint8_t kSymbol = 13;
}  // namespace kind

namespace glyph {
inline constexpr std::uint8_t kNoteHead = 25;
inline constexpr std::uint8_t kRest = 52;
inline constexpr std::uint8_t kBarLine = 39;
inline constexpr std::uint8_t kPlain = 157;  // key signatures, texts, lines, curve points
inline constexpr std::uint8_t kFlat = 44;
inline constexpr std::uint8_t kDoubleFlat = 45;
inline constexpr std::uint8_t kSharp = 46;
inline constexpr std::uint8_t kDoubleSharp = 47;
inline constexpr std::uint8_t kNatural = 48;
inline constexpr std::uint8_t kCommonTime = 19;
inline constexpr std::uint8_t kCutTime = 20;
inline constexpr std::uint8_t kRoll = 136;
inline constexpr std::uint8_t kUpBow = 126;
inline constexpr std::uint8_t kDownBow = 127;
inline constexpr std::uint8_t kFirstTimeDigit = 8;  // the time number 0; 1 to 9 follow it
inline constexpr std::uint8_t kTimeSixteen = 18;
}  // namespace glyph

// How far apart the columns of a chord's accidentals stand.
inline constexpr int kAccidentalWidth = 7;

// The glyph of a time signature number of one glyph: the number + 8 for 0 to
// 9, 18 for 16, otherwise the number itself.
inline constexpr std::uint8_t TimeDigitCode(std::uint8_t number) {
  if (number <= 9) return static_cast<std::uint8_t>(number + glyph::kFirstTimeDigit);
  if (number == 16) return glyph::kTimeSixteen;
  return number;
}

// How far apart the digits of a time signature number stand.
inline constexpr int kTimeDigitWidth = 8;

// The glyphs that show a time signature number, left to right: one for 0 to
// 9 and for 16, which has a glyph of its own, else one for each digit (12 is
// a 1 and a 2: the glyph code 12 is the digit 4's).
struct TimeGlyphs {
  std::array<std::uint8_t, 3> glyphs{};
  std::size_t count = 0;
};
inline constexpr TimeGlyphs TimeNumberGlyphs(std::uint8_t number) {
  TimeGlyphs shown;
  if (number <= 9 || number == 16) {
    shown.glyphs[shown.count++] = TimeDigitCode(number);
    return shown;
  }
  if (number >= 100) shown.glyphs[shown.count++] = TimeDigitCode(static_cast<std::uint8_t>(number / 100));
  shown.glyphs[shown.count++] = TimeDigitCode(static_cast<std::uint8_t>(number / 10 % 10));
  shown.glyphs[shown.count++] = TimeDigitCode(static_cast<std::uint8_t>(number % 10));
  return shown;
}

// The number a time number glyph shows. Files of older versions store 10 to
// 15 as the glyphs of 2 to 7; they read back as those.
inline constexpr int TimeNumber(std::uint8_t glyph_code) {
  if (glyph_code >= glyph::kFirstTimeDigit && glyph_code <= glyph::kFirstTimeDigit + 9) {
    return glyph_code - glyph::kFirstTimeDigit;
  }
  if (glyph_code == glyph::kTimeSixteen) return 16;
  return glyph_code;
}

// The tempo note of each value code it can show, and its glyph.
struct TempoNote {
  std::uint8_t value_code;
  std::uint8_t glyph;
};
inline constexpr TempoNote kTempoNotes[] = {{2, 79}, {3, 57}, {4, 59}, {5, 61}};  // half to sixteenth

// Clefs: the clef type (their index here), their glyph, and two ways to place
// a note on their staff, as steps added to its treble staff position:
// - shift, the clef shift of the older S: field, which reads the notes two
//   octaves up in bass clef (B on the bass staff's second line, as files
//   written for it expect); on the staff it names the same letters;
// - pitch shift, a clef given in K:, which places each note at its pitch
//   (C, on the bass staff's second space, C on the alto staff's middle line).
struct Clef {
  const char* name;
  std::uint8_t glyph;
  std::int8_t shift;
  std::int8_t pitch_shift;
};
namespace clef_type {
inline constexpr std::uint8_t kTreble = 0;
inline constexpr std::uint8_t kBass = 1;
inline constexpr std::uint8_t kAlto = 2;
inline constexpr std::uint8_t kTenor = 3;
}  // namespace clef_type
inline constexpr Clef kClefs[] = {{"treble", 3, 0, 0}, {"bass", 2, -2, 12}, {"alto", 0, -1, 6}, {"tenor", 1, 1, 8}};

// The clef type of a clef shift; treble for a shift no clef has.
inline constexpr std::uint8_t ClefTypeOfShift(std::int8_t shift) {
  for (std::uint8_t type = 0; type < std::size(kClefs); ++type) {
    if (kClefs[type].shift == shift) return type;
  }
  return clef_type::kTreble;
}

// The clef shift of a clef type; 0 for a type no clef has.
inline constexpr std::int8_t ClefShiftOfType(std::uint8_t type) {
  return type < std::size(kClefs) ? kClefs[type].shift : 0;
}

// The pitch shift of a clef type; 0 for a type no clef has.
inline constexpr std::int8_t PitchShiftOfType(std::uint8_t type) {
  return type < std::size(kClefs) ? kClefs[type].pitch_shift : 0;
}

namespace bar_style {
inline constexpr std::uint8_t kSingle = 0;
inline constexpr std::uint8_t kDouble = 1;
inline constexpr std::uint8_t kRepeatOpen = 2;
inline constexpr std::uint8_t kRepeatClose = 3;
inline constexpr std::uint8_t kDoubleRepeat = 4;
inline constexpr std::uint8_t kFinal = 5;
}  // namespace bar_style

namespace text_style {
inline constexpr std::uint8_t kAnnotation = 1;  // also tempo text and ending numbers
inline constexpr std::uint8_t kTitle = 2;
inline constexpr std::uint8_t kOriginRhythm = 3;  // also tuplet numbers
inline constexpr std::uint8_t kComposer = 4;
}  // namespace text_style

// The room a text takes on the page: its characters advance by `advance`,
// and it reaches `height` down from its y, which is its top.
struct TextRoom {
  int advance;
  int height;
};
inline constexpr TextRoom TextRoomOf(std::uint8_t style) {
  switch (style) {
    case text_style::kTitle: return {10, 15};
    case text_style::kComposer: return {10, 11};
    case text_style::kOriginRhythm: return {8, 9};
    default: return {6, 8};
  }
}

// Facts about an object that the finishing pass needs; never written to the file.
struct SideRecord {
  std::uint8_t space_follows = 0;
  std::uint8_t beam_state = 0;  // 0 none, 1 beam ends here, 2 beam goes on
  std::uint8_t tie_start = 0;
  std::uint8_t note = 0;
  std::uint8_t chord_member = 0;
  std::uint8_t fixed = 0;
  std::uint8_t tuplet_count = 0;
  // The notes and rests the tuplet mark stands over (r of ABC's (p:q:r), p
  // when it is not written); set with the tuplet count.
  std::uint8_t tuplet_notes = 0;
  // Where the tie's three curve points go when they do not follow the note
  // directly (a tie written after a chord's bracket ties every note of it);
  // 0 for the three indexes after the note.
  std::uint8_t tie_slot = 0;
  // On the pieces of a text the music carries (a chord name, an annotation):
  // where the finishing pass places it.
  std::uint8_t text_place = 0;
};

namespace text_place {
inline constexpr std::uint8_t kNone = 0;       // placed where the scan put it
inline constexpr std::uint8_t kAbove = 1;      // first piece of a text above the staff
inline constexpr std::uint8_t kBelow = 2;      // first piece of a text under the staff
inline constexpr std::uint8_t kContinued = 3;  // a later piece of the same text
inline constexpr std::uint8_t kLabel = 4;      // first piece of a label above the staff, placed after the others
}  // namespace text_place

// Parameter bytes 8 to 21 of an object record, addressed by record offset.
struct ObjectParameters {
  std::array<std::uint8_t, 14> bytes{};

  ObjectParameters& Set(int record_offset, std::uint8_t value) {
    bytes[static_cast<std::size_t>(record_offset - 8)] = value;
    return *this;
  }
  ObjectParameters& SetSigned(int record_offset, int value) {
    return Set(record_offset, static_cast<std::uint8_t>(value & 0xFF));
  }
  ObjectParameters& SetWord(int record_offset, int value) {
    Set(record_offset, static_cast<std::uint8_t>(value & 0xFF));
    return Set(record_offset + 1, static_cast<std::uint8_t>((value >> 8) & 0xFF));
  }
};

inline std::uint16_t ReadWord(const std::array<std::uint8_t, kRecordSize>& record, int at) {
  return static_cast<std::uint16_t>(record[static_cast<std::size_t>(at)] |
                                    (record[static_cast<std::size_t>(at) + 1] << 8));
}

inline void WriteWord(std::array<std::uint8_t, kRecordSize>& record, int at, int value) {
  record[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(value & 0xFF);
  record[static_cast<std::size_t>(at) + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

// The staff record of staff k (from 1) as the staff table pass fills it:
// object count 0, staff end x 960. The words at 2, 4 and 8 hold fixed values
// whose use by the notation program is not known.
StaffRecord MakeStaffRecord(unsigned k);

}  // namespace stavix
