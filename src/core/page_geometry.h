// Where things stand on the page, in page units; y grows downwards.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/nw_format.h"

namespace stavix {

namespace page {
inline constexpr int kStaffSpacing = 90;  // staff k's baseline is 90 k - 15
inline constexpr int kFirstBaselineAbove = 15;
inline constexpr std::uint16_t kClefX = 40;
// Where the staff scan starts, and an ending with no bar line before it.
inline constexpr std::uint16_t kMusicStartX = 70;
// The right end of a full staff; the credit lines end there too.
inline constexpr std::uint16_t kStaffEndX = 960;
inline constexpr int kJustifiedRightEdge = 955;  // where justification puts a staff's last object
inline constexpr int kFinalSingleBarX = 958;     // a single bar line that ends a justified staff
inline constexpr int kShortStaffLimit = 950;     // a last staff ending before this x is drawn in
// A staff that keeps its natural spacing ends this far after its last object.
inline constexpr int kShortStaffEndGap = 2;
inline constexpr int kTitleCentreX = 477;
// From the middle line to the top (and bottom) line of a staff.
inline constexpr int kStaffHalfHeight = 12;
// A note head's centre lies this far right of its x.
inline constexpr int kNoteHeadCentreDx = 4;
// Annotations stand this far above their staff's baseline: the texts of a
// staff begin this far below the baseline of the staff before it.
inline constexpr int kAnnotationRise = 45;
inline constexpr int kGraceStep = 15;  // how far the scan moves on after a grace note
// How far the scan moves on after a note of each value code, double whole
// (and longer) to sixteenth (and shorter), before its dots.
inline constexpr int kNoteAdvance[] = {64, 54, 44, 34, 29, 24};
inline constexpr int kBarLineAdvance = 24;
// A key signature takes this much room for each of its accidentals, and
// never less than for two.
inline constexpr int kKeyAccidentalAdvance = 16;
inline constexpr int kTimeSignatureAdvance = 25;
// One diatonic step of a staff position is this many units of y.
inline constexpr int kStepHeight = 3;
}  // namespace page

// The baseline of staff k (from 1) at the staff spacing: the y of its middle
// line, which its clef and key signature carry. A staff stands lower when
// the staves above it need more room.
inline constexpr int StaffBaselineOf(unsigned k) {
  return page::kStaffSpacing * static_cast<int>(k) - page::kFirstBaselineAbove;
}

// The y of a staff position (steps above the middle line) on a staff.
inline constexpr int PositionY(int baseline, int staff_position) {
  return baseline - page::kStepHeight * staff_position;
}

// The letters of a key signature in the order its accidentals are added, as
// steps within the octave (C = 0): sharps F C G D A E B, flats B E A D G C F.
inline constexpr int kKeySharpLetters[7] = {3, 0, 4, 1, 5, 2, 6};
inline constexpr int kKeyFlatLetters[7] = {6, 2, 5, 1, 4, 0, 3};

// The staff position of the k-th accidental (from 0) of a key signature: on
// a treble staff as written here; other clefs move them by their clef shift,
// and a tenor staff's sharps start low, so that they stay inside the staff.
inline constexpr int kKeySharpPositions[7] = {4, 1, 5, 2, -1, 3, 0};
inline constexpr int kKeyFlatPositions[7] = {0, 3, -1, 2, -2, 1, -3};
inline constexpr int kTenorKeySharpPositions[7] = {-2, 2, -1, 3, 0, 4, 1};
inline constexpr int KeyAccidentalPosition(int k, bool sharps, std::uint8_t clef_type) {
  const int i = k % 7;
  if (clef_type == clef_type::kTenor && sharps) return kTenorKeySharpPositions[i];
  return (sharps ? kKeySharpPositions[i] : kKeyFlatPositions[i]) + ClefShiftOfType(clef_type);
}

// The accidentals of a key signature are drawn this far apart; the naturals
// that cancel a key's accidentals at a key change stand as far apart.
inline constexpr int kKeyAccidentalStep = 9;

// How far apart the columns of a chord's accidentals stand.
inline constexpr int kAccidentalWidth = 7;

// How far apart the digits of a time signature number stand.
inline constexpr int kTimeDigitWidth = 8;

// The room a text takes on the page: its characters advance by `advance`,
// and it reaches `height` down from its y, which is its top.
struct TextRoom {
  int advance;
  int height;
};
inline constexpr TextRoom TextRoomOf(std::uint8_t style) {
  switch (style) {
    case text_style::kTitle:
      return {10, 15};
    case text_style::kComposer:
      return {10, 11};
    case text_style::kOriginRhythm:
      return {8, 9};
    default:
      return {6, 8};
  }
}

// The credit lines at the top of the page: the first C: lines of the header
// stand at the right one under another, this many at most, and the origin
// and rhythm line under them; further C: lines are printed after the tune.
inline constexpr std::size_t kComposerLinesAtTop = 3;

// Text lines of words under a staff: verse 1 starts below the staff's lowest
// notes, at least kWordsTop below the baseline, each further verse
// kWordsLineHeight lower; the staff below stands lower when the verses need
// more room than the staff spacing leaves above its texts.
inline constexpr int kWordsTop = 20;
inline constexpr int kWordsLineHeight = 11;
inline constexpr int kWordsTextHeight = TextRoomOf(text_style::kAnnotation).height;

// The words after the tune start at this x, and a longer line goes on in the
// next one, broken at a blank.
inline constexpr int kWordsLeftX = page::kClefX;
inline constexpr std::size_t kWordsLineCharacters =
    (page::kStaffEndX - kWordsLeftX) / TextRoomOf(text_style::kAnnotation).advance;

}  // namespace stavix
