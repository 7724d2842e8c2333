// The texts of an ABC file as the page shows them: UTF-8 (else the Windows
// Western code page), ABC's backslash forms, HTML's character references and
// combining marks read, then each character written as the page's byte for
// it, as its plainer form (a letter beyond the page's code page as its base
// letter), or as '?'.
#pragma once

#include "core/text_utilities.h"

namespace stavix {

// Reads the characters of a title, the credits, an annotation or words:
// UTF-8, or the Windows Western code page (Latin-1 and its signs) where the
// bytes are no UTF-8; the backslash forms (\`e, \"u, \cc, \vs, \ss, \ae,
// \u00e9, \& ...); character references (&eacute;, &#233;, &#xE9;); a
// combining mark after a letter puts itself on it. Letters and signs of the
// page's code page stay as they are, others become their base letter (ǜ as
// ü, ǎ as a), anything with no form on the page '?'.
Text DecodePlainText(const Text& text);

// Turns the older accent forms of a title, "e/" and "\'e", into the
// page's acute vowels (é), and drops an apostrophe before a vowel.
Text EncodeAccents(const Text& title);

// The vowel under an acute accent (e for é, E for É); 0 for any other byte.
char AcuteVowelBase(char c);

bool IsUpperVowel(char c);
bool IsLowerVowel(char c);

}  // namespace stavix
