#include "abc/text_decoding.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>

#include "abc/latin_letters.h"
#include "core/page_characters.h"

namespace stavix {

namespace {

// A character read from ABC text: its code point and the bytes it takes.
// kNoCharacter for bytes that stand for nothing.
constexpr unsigned kNoCharacter = 0xFFFFFFFF;
struct ReadCharacter {
  unsigned code;
  std::size_t length;
};

// The combining marks ABC's backslash forms put on the letter after them
// (\`e, \cc, \vs ...).
struct AccentSign {
  char sign;
  unsigned mark;
};
constexpr AccentSign kAccentSigns[] = {{'`', 0x0300}, {'\'', 0x0301}, {'^', 0x0302}, {'~', 0x0303}, {'"', 0x0308},
                                       {'H', 0x030B}, {'o', 0x030A},  {'u', 0x0306}, {'v', 0x030C}, {'c', 0x0327}};

// The two-character backslash forms of letters that carry no mark: the
// ligatures, the sharp s and the letters with a stroke.
struct Mnemonic {
  std::string_view letters;
  unsigned code;
};
constexpr Mnemonic kMnemonics[] = {{"ss", 0x00DF}, {"ae", 0x00E6}, {"AE", 0x00C6}, {"oe", 0x0153}, {"OE", 0x0152},
                                   {"aa", 0x00E5}, {"AA", 0x00C5}, {"/o", 0x00F8}, {"/O", 0x00D8}, {"/l", 0x0142},
                                   {"/L", 0x0141}, {"/d", 0x0111}, {"/D", 0x0110}};

// HTML's named character references for the characters the page can show or
// that have a base letter it shows; others are left as written.
struct NamedCharacter {
  std::string_view name;
  unsigned code;
};
constexpr NamedCharacter kNamedCharacters[] = {
    {"AElig", 0x00C6},  {"Aacute", 0x00C1}, {"Acirc", 0x00C2},  {"Agrave", 0x00C0}, {"Aring", 0x00C5},
    {"Atilde", 0x00C3}, {"Auml", 0x00C4},   {"Ccedil", 0x00C7}, {"Dagger", 0x2021}, {"ETH", 0x00D0},
    {"Eacute", 0x00C9}, {"Ecirc", 0x00CA},  {"Egrave", 0x00C8}, {"Euml", 0x00CB},   {"Iacute", 0x00CD},
    {"Icirc", 0x00CE},  {"Igrave", 0x00CC}, {"Iuml", 0x00CF},   {"Ntilde", 0x00D1}, {"OElig", 0x0152},
    {"Oacute", 0x00D3}, {"Ocirc", 0x00D4},  {"Ograve", 0x00D2}, {"Oslash", 0x00D8}, {"Otilde", 0x00D5},
    {"Ouml", 0x00D6},   {"Scaron", 0x0160}, {"THORN", 0x00DE},  {"Uacute", 0x00DA}, {"Ucirc", 0x00DB},
    {"Ugrave", 0x00D9}, {"Uuml", 0x00DC},   {"Yacute", 0x00DD}, {"Yuml", 0x0178},   {"aacute", 0x00E1},
    {"acirc", 0x00E2},  {"acute", 0x00B4},  {"aelig", 0x00E6},  {"agrave", 0x00E0}, {"amp", 0x0026},
    {"apos", 0x0027},   {"aring", 0x00E5},  {"atilde", 0x00E3}, {"auml", 0x00E4},   {"bdquo", 0x201E},
    {"brvbar", 0x00A6}, {"bull", 0x2022},   {"ccedil", 0x00E7}, {"cedil", 0x00B8},  {"cent", 0x00A2},
    {"circ", 0x02C6},   {"copy", 0x00A9},   {"curren", 0x00A4}, {"dagger", 0x2020}, {"deg", 0x00B0},
    {"divide", 0x00F7}, {"eacute", 0x00E9}, {"ecirc", 0x00EA},  {"egrave", 0x00E8}, {"eth", 0x00F0},
    {"euml", 0x00EB},   {"euro", 0x20AC},   {"fnof", 0x0192},   {"frac12", 0x00BD}, {"frac14", 0x00BC},
    {"frac34", 0x00BE}, {"gt", 0x003E},     {"hellip", 0x2026}, {"iacute", 0x00ED}, {"icirc", 0x00EE},
    {"iexcl", 0x00A1},  {"igrave", 0x00EC}, {"iquest", 0x00BF}, {"iuml", 0x00EF},   {"laquo", 0x00AB},
    {"ldquo", 0x201C},  {"lsaquo", 0x2039}, {"lsquo", 0x2018},  {"lt", 0x003C},     {"macr", 0x00AF},
    {"mdash", 0x2014},  {"micro", 0x00B5},  {"middot", 0x00B7}, {"nbsp", 0x00A0},   {"ndash", 0x2013},
    {"not", 0x00AC},    {"ntilde", 0x00F1}, {"oacute", 0x00F3}, {"ocirc", 0x00F4},  {"oelig", 0x0153},
    {"ograve", 0x00F2}, {"ordf", 0x00AA},   {"ordm", 0x00BA},   {"oslash", 0x00F8}, {"otilde", 0x00F5},
    {"ouml", 0x00F6},   {"para", 0x00B6},   {"permil", 0x2030}, {"plusmn", 0x00B1}, {"pound", 0x00A3},
    {"quot", 0x0022},   {"raquo", 0x00BB},  {"rdquo", 0x201D},  {"reg", 0x00AE},    {"rsaquo", 0x203A},
    {"rsquo", 0x2019},  {"sbquo", 0x201A},  {"scaron", 0x0161}, {"sect", 0x00A7},   {"shy", 0x00AD},
    {"sup1", 0x00B9},   {"sup2", 0x00B2},   {"sup3", 0x00B3},   {"szlig", 0x00DF},  {"thorn", 0x00FE},
    {"tilde", 0x02DC},  {"times", 0x00D7},  {"trade", 0x2122},  {"uacute", 0x00FA}, {"ucirc", 0x00FB},
    {"ugrave", 0x00F9}, {"uml", 0x00A8},    {"uuml", 0x00FC},   {"yacute", 0x00FD}, {"yen", 0x00A5},
    {"yuml", 0x00FF},
};

static_assert(std::is_sorted(std::begin(kNamedCharacters), std::end(kNamedCharacters),
                             [](const NamedCharacter& a, const NamedCharacter& b) { return a.name < b.name; }));

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The number of `digits` hexadecimal digits at text[at], if they are there.
std::optional<unsigned> HexNumber(std::string_view text, std::size_t at, std::size_t digits) {
  if (at + digits > text.size()) return std::nullopt;
  unsigned value = 0;
  for (std::size_t k = 0; k < digits; ++k) {
    const int digit = HexDigit(text[at + k]);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return value;
}

bool IsCharacter(unsigned code) { return code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF); }

// A backslash form at text[i] (a backslash there); length 0 for a backslash
// that stays as it is.
ReadCharacter ReadBackslashForm(std::string_view text, std::size_t i) {
  if (i + 1 >= text.size()) return {0, 0};
  const char next = text[i + 1];
  // \u and four hexadecimal digits, \U and eight: the character of that number.
  if (next == 'u' || next == 'U') {
    const std::size_t digits = next == 'u' ? 4 : 8;
    if (const std::optional<unsigned> code = HexNumber(text, i + 2, digits); code && IsCharacter(*code)) {
      return {*code, 2 + digits};
    }
  }
  for (const Mnemonic& mnemonic : kMnemonics) {
    if (text.substr(i + 1, 2) == mnemonic.letters) return {mnemonic.code, 3};
  }
  if (i + 2 < text.size() && IsLetter(text[i + 2])) {
    for (const AccentSign& accent : kAccentSigns) {
      if (accent.sign != next) continue;
      // A letter that takes no such mark is shown without it.
      const auto letter = static_cast<unsigned char>(text[i + 2]);
      const unsigned composed = ComposedLetter(letter, accent.mark);
      return {composed != 0 ? composed : letter, 3};
    }
  }
  if (IsLetter(next)) return {0, 0};
  // A backslash before any other character stands for that character; before
  // a byte of a character of its own, for nothing.
  if (static_cast<unsigned char>(next) >= 0x80) return {kNoCharacter, 1};
  return {static_cast<unsigned char>(next), 2};
}

// A character reference at text[i] (an ampersand there): &eacute;, &#233; or
// &#xE9;. Length 0 where there is none, and the ampersand stands for itself.
ReadCharacter ReadCharacterReference(std::string_view text, std::size_t i) {
  const std::size_t end = text.find(';', i + 1);
  if (end == std::string_view::npos || end - i > 10) return {0, 0};
  const std::string_view name = text.substr(i + 1, end - i - 1);
  if (name.size() > 1 && name[0] == '#') {
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty()) return {0, 0};
    unsigned code = 0;
    for (char c : digits) {
      const int digit = hex ? HexDigit(c) : (IsDigit(c) ? c - '0' : -1);
      if (digit < 0 || code > 0x10FFFF) return {0, 0};
      code = code * (hex ? 16 : 10) + static_cast<unsigned>(digit);
    }
    return IsCharacter(code) ? ReadCharacter{code, end - i + 1} : ReadCharacter{0, 0};
  }
  const auto named = std::lower_bound(std::begin(kNamedCharacters), std::end(kNamedCharacters), name,
                                      [](const NamedCharacter& n, std::string_view s) { return n.name < s; });
  if (named == std::end(kNamedCharacters) || named->name != name) return {0, 0};
  return {named->code, end - i + 1};
}

// The character at text[i], at least one byte long.
ReadCharacter ReadCharacterAt(std::string_view text, std::size_t i) {
  const auto b = static_cast<unsigned char>(text[i]);
  if (b == '\\') {
    const ReadCharacter form = ReadBackslashForm(text, i);
    if (form.length > 0) return form;
  }
  if (b == '&') {
    const ReadCharacter reference = ReadCharacterReference(text, i);
    if (reference.length > 0) return reference;
  }
  if (b < 0x80) return {b, 1};
  unsigned code = 0;
  if (const std::size_t length = DecodeUtf8(text, i, code); length > 0) return {code, length};
  // No UTF-8: a byte of the Windows Western code page, as older ABC files are written.
  const unsigned western = PageCharacterOf(b);
  return {western != 0 ? western : '?', 1};
}

// Writes a character as the page shows it: ASCII and the characters of the
// page's code page as themselves, others as their plainer form, else '?'.
void AppendPageForm(Text& decoded, unsigned code) {
  if (code < 0x80) {
    decoded.Append(static_cast<char>(code));
    return;
  }
  if (const std::optional<unsigned char> byte = PageByteOf(code)) {
    decoded.Append(static_cast<char>(*byte));
    return;
  }
  const PlainerForm plainer = PlainerFormOf(code);
  if (plainer.first == 0) {
    decoded.Append('?');
    return;
  }
  AppendPageForm(decoded, plainer.first);
  if (plainer.second != 0) AppendPageForm(decoded, plainer.second);
}

// The acute vowels of the page (Latin-1), in the order of "AEIOUaeiou".
constexpr std::string_view kVowels = "AEIOUaeiou";
constexpr unsigned char kAcuteVowels[] = {0xC1, 0xC9, 0xCD, 0xD3, 0xDA, 0xE1, 0xE9, 0xED, 0xF3, 0xFA};

char AcuteVowel(char vowel) { return static_cast<char>(kAcuteVowels[kVowels.find(vowel)]); }

bool IsVowel(char c) { return IsUpperVowel(c) || IsLowerVowel(c); }

}  // namespace

bool IsUpperVowel(char c) { return std::string_view("AEIOU").find(c) != std::string_view::npos && c != 0; }

bool IsLowerVowel(char c) { return std::string_view("aeiou").find(c) != std::string_view::npos && c != 0; }

char AcuteVowelBase(char c) {
  const auto* found = std::find(std::begin(kAcuteVowels), std::end(kAcuteVowels), static_cast<unsigned char>(c));
  return found == std::end(kAcuteVowels) ? 0 : kVowels[static_cast<std::size_t>(found - std::begin(kAcuteVowels))];
}

Text DecodePlainText(const Text& source) {
  const std::string_view text = source.view();
  Text decoded;
  // The last character read: a combining mark after it may still change it.
  std::optional<unsigned> pending;
  for (std::size_t i = 0; i < text.size();) {
    const ReadCharacter read = ReadCharacterAt(text, i);
    i += read.length;
    if (read.code == kNoCharacter) continue;
    if (IsCombiningMark(read.code)) {
      // A mark the letter before it cannot take, or with no letter before it, is dropped.
      if (pending) {
        if (const unsigned composed = ComposedLetter(*pending, read.code); composed != 0) pending = composed;
      }
      continue;
    }
    if (pending) AppendPageForm(decoded, *pending);
    pending = read.code;
  }
  if (pending) AppendPageForm(decoded, *pending);
  return decoded;
}

Text EncodeAccents(const Text& t) {
  const std::size_t n = t.size();
  Text encoded;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = t[i];
    if (c == '/' && i > 0 && IsVowel(t[i - 1])) {
      encoded.PopBack();
      encoded.Append(AcuteVowel(t[i - 1]));
    } else if (c == '\\' && i + 2 < n && t[i + 1] == '\'' && IsVowel(t[i + 2])) {
      encoded.Append(AcuteVowel(t[i + 2]));
    } else {
      const bool apostrophe_before_vowel = c == '\'' && i + 1 < n && IsVowel(t[i + 1]);
      const bool after_backslash_apostrophe = i >= 2 && t[i - 1] == '\'' && t[i - 2] == '\\';
      if (!apostrophe_before_vowel && !after_backslash_apostrophe) encoded.Append(c);
    }
  }
  return encoded;
}

}  // namespace stavix
