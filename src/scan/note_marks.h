// The marks written before a note, a rest or a chord, placed over it: the
// roll and the bows as their glyphs; the fermata, accent, mordents, tenuto,
// turn and breath, which the page has no glyph for, drawn from what it has:
// texts, lines and curve points.
#pragma once

#include <cstdint>

#include "core/text_utilities.h"
#include "scan/scan_state.h"

namespace stavix {

// The note, rest or chord the marks stand over: its x, the y of its highest
// head, how far the music moves on after it, and its object (a chord's
// highest note), whose place on the staff the marks keep.
struct MarkedNote {
  std::uint16_t x = 0;
  std::uint16_t top_y = 0;
  int advance = 0;
  unsigned index = 0;
};

// Places the marks among `marks` (note_mark:: characters; each shown once)
// over the note, from the counter on: the glyphs first, over the staff's top
// line or over a note that stands higher, then the drawn marks, each above
// the one before.
void PlaceNoteMarks(ConversionState& state, const Text& marks, const MarkedNote& note, unsigned& counter);

// Places a roll or bow symbol at the x cursor, above the note at `note_y`.
void PlaceSymbol(ConversionState& state, std::uint8_t glyph, std::uint16_t baseline, std::uint16_t note_y,
                 unsigned& counter);

}  // namespace stavix
