// Latin letters with their marks: each accented letter as a letter and one
// combining mark (Unicode's canonical decompositions of the Latin-1 letters,
// Latin Extended-A and -B and Latin Extended Additional, which hold the
// pinyin tone letters and the Vietnamese vowels), and the letters and signs
// with no mark to take off that have a plain form all the same (đ, ł, ı, the
// ligatures, the dashes and spaces of typesetting).
#pragma once

namespace stavix {

// Whether the code point is a combining mark, which puts itself on the letter
// before it.
bool IsCombiningMark(unsigned code);

// The letter that `base` with `mark` on it makes (e and U+0301 make é); 0 when
// there is none.
unsigned ComposedLetter(unsigned base, unsigned mark);

// A letter taken apart: the letter under its outermost mark (ü for ǜ, a for
// ǎ), or the plain form of a letter with none (d for đ, "IJ" for Ĳ, '-' for a
// non-breaking hyphen), at most two characters. Empty (first 0) for a
// character with no plainer form.
struct PlainerForm {
  unsigned first = 0;
  unsigned second = 0;
};
PlainerForm PlainerFormOf(unsigned code);

}  // namespace stavix
