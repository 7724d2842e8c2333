// Reading the page model as a musician reads the page: texts whole across
// their pieces, the points of each curve, the note heads that stand together
// as one chord. The finishing pass, the dump, the reading of the notes and
// the drawing all read the page this one way.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "core/nw_page.h"

namespace stavix {

// A text as the pieces of one splitting hold it: a piece of 12 characters
// goes on in the next object when that has the same style and height.
struct WholeText {
  std::string characters;
  std::uint8_t style = 0;
  int y = 0;
  int left = 0;
  int right = 0;  // where the cell of its last character ends
  unsigned first_index = 0;
};

// The staves each system of a score holds: the first system shows each
// voice's name at the left of its staff, and the bar lines of a system stand
// straight through its staves; the first system is the first staff and the
// named staves after it whose bar lines stand where its bar lines do. 1 for
// a page of one voice, and for a page whose staves make no systems of as many.
std::size_t StavesPerSystem(const NwFile& file);

// The staves (indexes into the page's) in the order a player of each voice
// reads them: the staff of the first voice in every system, then those of the
// second, ...; the page's order when it holds no systems.
std::vector<std::size_t> VoiceReadingOrder(const NwFile& file);

// The texts of a staff, each with all its pieces, in object order.
std::vector<WholeText> WholeTexts(const NwStaff& staff);

// The points of one tie or slur, first to last: at most three, from a point
// that has no point before it along the links to the next.
std::vector<const NwObject*> CurveFrom(const NwStaff& staff, const NwObject& first);

// The curves of a staff, each as its points.
std::vector<std::vector<const NwObject*>> Curves(const NwStaff& staff);

// The naturals that cancel the accidentals of the key before a key change
// within a staff: the naturals right before a key signature, after the last
// note or rest before it. True at the place (from 0) of each in the staff's objects.
std::vector<bool> CancellingNaturals(const NwStaff& staff);

// The note heads that stand together as one chord: note heads next to each
// other in index order (other objects between them do not count) at one x.
// Calls `chord` with the indexes of each chord's heads, from the object
// `first_index` is the index of; a note alone is a chord of one.
template <typename Chord>
void ForEachChord(std::span<const NwObject> objects, unsigned first_index, Chord&& chord) {
  std::array<unsigned, kMaxObjects> heads;
  std::size_t size = 0;
  std::uint16_t x = 0;
  for (std::size_t k = 0; k < objects.size(); ++k) {
    if (!objects[k].IsNoteHead()) continue;
    if (size > 0 && objects[k].x != x) {
      chord(std::span<const unsigned>(heads.data(), size));
      size = 0;
    }
    x = objects[k].x;
    if (size < heads.size()) heads[size++] = first_index + static_cast<unsigned>(k);
  }
  if (size > 0) chord(std::span<const unsigned>(heads.data(), size));
}

}  // namespace stavix
