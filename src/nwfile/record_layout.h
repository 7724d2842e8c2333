// Where each field of the NW file's records lies: the byte offsets of the
// header, the staff record and the object record of every kind. Only the
// writer and the reader of the file use them.
#pragma once

#include <array>
#include <cstdint>

#include "core/nw_format.h"

namespace stavix {

using Record = std::array<std::uint8_t, kRecordSize>;

namespace header_offset {
inline constexpr int kStaffCount = 0;
}  // namespace header_offset

// Staff record: three words from the baseline, the object count, a fixed
// word, the staff end. The words at 2, 4 and 8 hold values whose use by the
// notation program is not known.
namespace staff_offset {
inline constexpr int kBaseline = 0;
inline constexpr int kBelowBaseline = 2;  // baseline + 18
inline constexpr int kAboveBaseline = 4;  // baseline - 24
inline constexpr int kObjectCount = 7;
inline constexpr int kFixedWord = 8;  // 20
inline constexpr int kEndX = 10;
}  // namespace staff_offset
inline constexpr int kBelowBaselineDistance = 18;
inline constexpr int kAboveBaselineDistance = 24;
inline constexpr int kStaffFixedWord = 20;

// Object record: the staff and the object's own index, its position, glyph
// and kind, then the parameters of its kind from byte 8.
namespace offset {
inline constexpr int kStaff = 0;
inline constexpr int kIndex = 1;
inline constexpr int kX = 2;
inline constexpr int kY = 4;
inline constexpr int kGlyph = 6;
inline constexpr int kKind = 7;
inline constexpr int kParameters = 8;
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
inline constexpr int kSharps = 8;   // signed, negative for flats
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

inline std::uint16_t ReadWord(const Record& record, int at) {
  return static_cast<std::uint16_t>(record[static_cast<std::size_t>(at)] |
                                    (record[static_cast<std::size_t>(at) + 1] << 8));
}

inline void WriteWord(Record& record, int at, int value) {
  record[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(value & 0xFF);
  record[static_cast<std::size_t>(at) + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

}  // namespace stavix
