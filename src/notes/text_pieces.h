// A text on the staff being converted: pieces of at most 12 characters, one
// after the other, as the format holds texts.
#pragma once

#include <cstdint>

#include "core/staff_draft.h"
#include "core/text_utilities.h"

namespace stavix {

struct TextPlacement {
  std::uint8_t style;
  int units_per_character;
  std::uint16_t x;
  std::uint16_t y;
  bool fixed;
  std::uint8_t place = text_place::kNone;  // a text the music carries: above or under the staff
};

// Places the text as consecutive pieces of 12 characters from the counter on.
void SplitText(StaffDraft& draft, unsigned& counter, const Text& text, TextPlacement placement);

}  // namespace stavix
