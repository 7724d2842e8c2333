// Text on the page: the title, the credit lines and annotations, all made of
// text pieces of at most 12 characters.
#pragma once

#include <cstdint>

#include "core/conversion_state.h"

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
void SplitText(ConversionState& state, unsigned& counter, const Text& text, TextPlacement placement);

// The title centred at the top of the page, with an accent mark over each
// accented vowel, and the subtitle centred under it.
void PlaceTitleObjects(ConversionState& state, unsigned& counter);

// The composer line and the origin-and-rhythm line at the right of the page.
void PlaceCreditObjects(ConversionState& state, unsigned& counter);

// An annotation above the staff, centred on x, without ABC's placement mark
// (^ _ < > @) in front.
void PlaceAnnotationObjects(ConversionState& state, const Text& text, std::uint16_t x, std::uint16_t baseline,
                            unsigned& counter);

// A text the music carries, at the x cursor of the current staff: an
// annotation as above, a mark under the staff centred the same way, a part
// label from the cursor on, a voice name at the staff's left. The finishing
// pass places it where it can be read.
void PlaceCarriedText(ConversionState& state, const Text& text, CarriedKind kind, unsigned& counter);

// Keeps a text for the start of the next staff (at most 16 wait).
void KeepForNextStaff(ScanState& scan, const Text& text, CarriedKind kind);

// Places the texts that waited for this staff, at the x cursor, and forgets them.
void PlaceWaitingTexts(ConversionState& state, unsigned& counter);

// Reads the non-ASCII characters of a title (UTF-8, or Latin-1 where the bytes
// are no UTF-8) and its backslash forms (\`e, \"u, \ss, \& ...): acute vowels
// become accented vowels, other accented letters their base letter, anything
// else '?'. The \'e form is left for the accent encoding.
Text DecodeTitleCharacters(const Text& title);

// The same for credits and annotations, where every accented letter becomes its
// base letter.
Text DecodePlainText(const Text& text);

// Turns "e/" and "\'e" into accented vowels: the vowel's code plus 100.
Text EncodeAccents(const Text& title);

bool IsUpperVowel(char c);
bool IsLowerVowel(char c);

}  // namespace stavix
