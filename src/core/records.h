// The records of an NW file: object records, staff records and the side
// records that accompany objects while their staff is being converted.
#pragma once

#include <array>
#include <cstdint>

namespace stavix {

inline constexpr std::size_t kRecordSize = 22;
inline constexpr unsigned kMaxObjects = 255;

using ObjectRecord = std::array<std::uint8_t, kRecordSize>;
using StaffRecord = std::array<std::uint8_t, kRecordSize>;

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
// Lines.
inline constexpr int kDx = 8;
inline constexpr int kDy = 10;
// Curve points.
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
inline constexpr std::uint8_t kNatural = 48;
inline constexpr std::uint8_t kCommonTime = 19;
inline constexpr std::uint8_t kCutTime = 20;
inline constexpr std::uint8_t kRoll = 136;
inline constexpr std::uint8_t kUpBow = 126;
inline constexpr std::uint8_t kDownBow = 127;
}  // namespace glyph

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

// Facts about an object that the finishing pass needs; never written to the file.
struct SideRecord {
  std::uint8_t space_follows = 0;
  std::uint8_t beam_state = 0;  // 0 none, 1 beam ends here, 2 beam goes on
  std::uint8_t tie_start = 0;
  std::uint8_t note = 0;
  std::uint8_t chord_member = 0;
  std::uint8_t fixed = 0;
  std::uint8_t tuplet_count = 0;
};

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

}  // namespace stavix
