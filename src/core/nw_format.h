// The numbers of the NW format: record sizes and limits, the object kinds,
// glyph codes and style codes, and the clefs, time signature digits and tempo
// notes the format can show.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace stavix {

inline constexpr std::size_t kRecordSize = 22;
inline constexpr unsigned kMaxObjects = 255;         // the object count is one byte of the staff record
inline constexpr unsigned kMaxStaves = 255;          // the staff count is one byte of the NW header
inline constexpr std::size_t kTextPieceLength = 12;  // characters of one text piece

// The NW header: the same 22 bytes for every tune but byte 0, the staff count.
inline constexpr std::array<std::uint8_t, kRecordSize> kNwHeader = {0, 0, 0, 0, 0, 3, 3, 10, 200, 0, 1,
                                                                    0, 0, 0, 0, 0, 0, 0, 0,  0,   0, 0};

// The largest NW file there can be: the header, 255 staff records and 255
// objects on every staff, as the staff and object counts are single bytes.
inline constexpr std::size_t kLargestNwFile = kRecordSize * (1 + kMaxStaves + std::size_t{kMaxStaves} * kMaxObjects);
static_assert(kLargestNwFile == 1'436'182);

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

// The value code a grace note carries: grace notes are drawn as small quarters.
inline constexpr std::uint8_t kGraceValueCode = 3;

// The glyph of a time signature number of one glyph: the number + 8 for 0 to
// 9, 18 for 16, otherwise the number itself.
inline constexpr std::uint8_t TimeDigitCode(std::uint8_t number) {
  if (number <= 9) return static_cast<std::uint8_t>(number + glyph::kFirstTimeDigit);
  if (number == 16) return glyph::kTimeSixteen;
  return number;
}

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

}  // namespace stavix
