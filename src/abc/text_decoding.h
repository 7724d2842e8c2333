// The texts of an ABC file as the page can show them: UTF-8 (else Latin-1)
// and ABC's backslash forms read, accented letters as their base letter, and
// the accented vowels of a title in the page's own accent encoding.
#pragma once

#include "core/text_utilities.h"

namespace stavix {

// An accented vowel of a title is the vowel's code plus this.
inline constexpr int kAccentOffset = 100;

// Reads the non-ASCII characters of a title (UTF-8, or Latin-1 where the bytes
// are no UTF-8) and its backslash forms (\`e, \"u, \ss, \& ...): acute vowels
// become accented vowels, other accented letters their base letter, anything
// else '?'. The \'e form is left for the accent encoding.
Text DecodeTitleCharacters(const Text& title);

// The same for credits, annotations and words, where every accented letter
// becomes its base letter.
Text DecodePlainText(const Text& text);

// Turns "e/" and "\'e" into accented vowels: the vowel's code plus 100.
Text EncodeAccents(const Text& title);

bool IsUpperVowel(char c);
bool IsLowerVowel(char c);

}  // namespace stavix
