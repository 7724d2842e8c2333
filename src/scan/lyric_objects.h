// The words of a song on the page: each syllable centred under the note it
// is sung to, a verse to a text line; verses that have no room under their
// staff, and the W: lines, as lines of text under the last staff.
#pragma once

#include <string>
#include <vector>

#include "core/conversion_state.h"

namespace stavix {

// Text lines of words under a staff: verse 1 starts below the staff's lowest
// notes, at least kWordsTop below the baseline, each further verse
// kWordsLineHeight lower; a verse has room while it ends above the texts of
// the staff below.
inline constexpr int kWordsTop = 20;
inline constexpr int kWordsLineHeight = 11;
inline constexpr int kWordsTextHeight = TextRoomOf(text_style::kAnnotation).height;
inline constexpr int kVersesUnderStaff =
    (page::kStaffSpacing - page::kAnnotationRise - kWordsTextHeight - kWordsTop) / kWordsLineHeight + 1;

// The words after the tune start at this x, and a longer line goes on in the
// next one, broken at a blank.
inline constexpr int kWordsLeftX = page::kClefX;
inline constexpr std::size_t kWordsLineCharacters =
    (page::kStaffEndX - kWordsLeftX) / TextRoomOf(text_style::kAnnotation).advance;

// Sets the syllables of the verses written after a music line to its notes,
// objects `from` to `to` of the staff (a staff joined from several lines
// takes the verses of each). Verses past the ones a staff can show go to the
// words after the tune.
void SetStaffWords(ConversionState& state, const std::vector<std::string>& verses, unsigned from, unsigned to);

// Makes room for the staff's words before it is finished: the marks shown
// under a staff (dynamics) go above it, as vocal music has them, and the
// music moves apart where the syllables of two neighbouring notes would touch.
void MakeRoomForWords(ConversionState& state, unsigned count);

// Places the staff's syllables under their notes, and under the last staff the
// words after the tune, after object `count`, as far as the staff has room
// for them; returns the staff's object count and stores it in its staff record.
unsigned PlaceWords(ConversionState& state, unsigned count);

}  // namespace stavix
