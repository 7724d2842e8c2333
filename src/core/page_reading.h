// Reading the page model as a musician reads the page: texts whole across
// their pieces, the points of each curve, the note heads that stand together
// as one chord. The finishing pass, the dump, the reading of the notes and
// the drawing all read the page this one way.
#pragma once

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

// The texts of a staff, each with all its pieces, in object order.
std::vector<WholeText> WholeTexts(const NwStaff& staff);

// The points of one tie or slur, first to last: at most three, from a point
// that has no point before it along the links to the next.
std::vector<const NwObject*> CurveFrom(const NwStaff& staff, const NwObject& first);

// The curves of a staff, each as its points.
std::vector<std::vector<const NwObject*>> Curves(const NwStaff& staff);

}  // namespace stavix
