#include "abc/text_decoding.h"

#include <string_view>

namespace stavix {

namespace {

// Base letters of U+00C0 to U+00FF; '?' where the letter is not a base letter
// with a mark (AE, eth, thorn, sharp s, o with stroke, the signs).
constexpr std::string_view kLatin1BaseLetters =
    "AAAAAA?CEEEEIIII?NOOOOO??UUUUY??"
    "aaaaaa?ceeeeiiii?nooooo??uuuuy?y";

bool IsAcuteVowel(unsigned code) {
  switch (code) {
    case 0xC1:
    case 0xC9:
    case 0xCD:
    case 0xD3:
    case 0xDA:
    case 0xE1:
    case 0xE9:
    case 0xED:
    case 0xF3:
    case 0xFA:
      return true;
    default:
      return false;
  }
}

char EncodedVowel(char vowel) { return static_cast<char>(static_cast<unsigned char>(vowel) + kAccentOffset); }

// A letter of U+00C0 to U+00FF as the page shows it: an acute vowel of a
// title as an accented vowel, every other letter as its base letter.
char PageCharacter(unsigned code, bool accent_acute_vowels) {
  if (code < 0xC0 || code > 0xFF) return '?';
  const char base = kLatin1BaseLetters[code - 0xC0];
  return accent_acute_vowels && IsAcuteVowel(code) ? EncodedVowel(base) : base;
}

// The two-letter mnemonics after a backslash and what they stand for.
struct Mnemonic {
  std::string_view letters;
  std::string_view base;
};
constexpr Mnemonic kMnemonics[] = {{"cc", "c"},  {"cC", "C"},  {"aa", "a"},  {"AA", "A"},  {"/o", "o"}, {"/O", "O"},
                                   {"ss", "ss"}, {"ae", "ae"}, {"AE", "AE"}, {"oe", "oe"}, {"OE", "OE"}};

// Reads the backslash forms at text[i]; returns the characters used, 0 for a
// backslash that stays as it is.
std::size_t ReadBackslashForm(std::string_view text, std::size_t i, bool title, Text& decoded) {
  if (i + 1 >= text.size()) return 0;
  const char next = text[i + 1];
  const bool letter_follows = i + 2 < text.size() && IsLetter(text[i + 2]);
  if (next == '\'') {
    // A title keeps its backslash-apostrophe accents for the accent encoding.
    if (title) return 0;
    if (letter_follows) {
      decoded.Append(text[i + 2]);
      return 3;
    }
  }
  if ((next == '`' || next == '^' || next == '"' || next == '~') && letter_follows) {
    decoded.Append(text[i + 2]);
    return 3;
  }
  for (const Mnemonic& mnemonic : kMnemonics) {
    if (text.substr(i + 1, 2) == mnemonic.letters) {
      decoded.Append(mnemonic.base);
      return 3;
    }
  }
  if (IsLetter(next)) return 0;
  // A backslash before any other character stands for that character.
  if (static_cast<unsigned char>(next) >= 0x80) return 1;  // decoded next as a character of its own
  decoded.Append(next);
  return 2;
}

// Decodes ABC text for the page: UTF-8 (else Latin-1) and the backslash forms.
Text DecodeText(const Text& source, bool title) {
  std::string_view text = source.view();
  Text decoded;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == '\\') {
      if (const std::size_t used = ReadBackslashForm(text, i, title, decoded); used > 0) {
        i += used;
        continue;
      }
    }
    if (b < 0x80) {
      decoded.Append(text[i]);
      ++i;
      continue;
    }
    unsigned code = 0;
    std::size_t length = DecodeUtf8(text, i, code);
    if (length == 0) {
      code = b;  // Latin-1
      length = 1;
    }
    decoded.Append(PageCharacter(code, title));
    i += length;
  }
  return decoded;
}

bool IsVowel(char c) { return IsUpperVowel(c) || IsLowerVowel(c); }

}  // namespace

bool IsUpperVowel(char c) { return std::string_view("AEIOU").find(c) != std::string_view::npos && c != 0; }

bool IsLowerVowel(char c) { return std::string_view("aeiou").find(c) != std::string_view::npos && c != 0; }

Text DecodeTitleCharacters(const Text& title) { return DecodeText(title, true); }

Text DecodePlainText(const Text& text) { return DecodeText(text, false); }

Text EncodeAccents(const Text& t) {
  const std::size_t n = t.size();
  Text encoded;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = t[i];
    if (c == '/' && i > 0 && IsVowel(t[i - 1])) {
      encoded.PopBack();
      encoded.Append(EncodedVowel(t[i - 1]));
    } else if (c == '\\' && i + 2 < n && t[i + 1] == '\'' && IsVowel(t[i + 2])) {
      encoded.Append(EncodedVowel(t[i + 2]));
    } else {
      const bool apostrophe_before_vowel = c == '\'' && i + 1 < n && IsVowel(t[i + 1]);
      const bool after_backslash_apostrophe = i >= 2 && t[i - 1] == '\'' && t[i - 2] == '\\';
      if (!apostrophe_before_vowel && !after_backslash_apostrophe) encoded.Append(c);
    }
  }
  return encoded;
}

}  // namespace stavix
