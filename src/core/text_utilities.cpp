/*
 * Implements the bounded Text and the parsing built on it. Text drops whatever exceeds 255
 * characters without reporting it, so the functions returning a Text rely on Assign and Append for
 * the limit. The number readers and DecodeUtf8 do report bad input, by an empty optional or a
 * length of 0. Case changes touch ASCII letters and leave other bytes as they are.
 */
#include "core/text_utilities.h"

#include <algorithm>

namespace stavix {

bool IsFieldLine(std::string_view line, char letter, LetterCase letter_case) {
  if (line.size() < 2 || line[1] != ':') return false;
  return letter_case == LetterCase::kExact ? line[0] == letter : UpperCaseLetter(line[0]) == UpperCaseLetter(letter);
}

void Text::Assign(std::string_view s) {
  // The cap comes before the narrowing, so the length fits its single byte.
  length_ = static_cast<std::uint8_t>(std::min(s.size(), kCapacity));
  std::copy_n(s.data(), length_, chars_.data());
}

void Text::Append(char c) {
  if (length_ < kCapacity) chars_[length_++] = c;
}

void Text::Append(std::string_view s) {
  for (char c : s) Append(c);
}

void Text::CutTo(std::size_t capacity) {
  if (length_ > capacity) length_ = static_cast<std::uint8_t>(capacity);
}

Text LeftPart(const Text& s, std::uint8_t n) { return Text(s.view().substr(0, n)); }

Text RightPart(const Text& s, std::uint8_t n) {
  // Handled first because size minus n would wrap around for a larger n.
  if (n >= s.size()) return s;
  return Text(s.view().substr(s.size() - n));
}

std::vector<Text> BrokenAtBlanks(std::string_view line, std::size_t characters) {
  // At least 1, since a limit of 0 would take nothing from a long word and loop forever.
  characters = std::clamp<std::size_t>(characters, 1, Text::kCapacity);
  std::vector<Text> lines;
  std::string_view rest = line;
  // The body runs before the test, so an empty line still yields one empty Text.
  do {
    std::size_t take = std::min(rest.size(), characters);
    if (take < rest.size()) {
      // Looks one character past the limit, so a word that ends exactly there stays whole: "a bc
      // de" at 4 gives "a bc" and "de", not "a" first. Only spaces count as breaks here. A word
      // longer than the limit is cut at it, and a blank at position 0 is ignored because it would
      // give an empty piece.
      const std::size_t blank = rest.substr(0, take + 1).rfind(' ');
      if (blank != std::string_view::npos && blank > 0) take = blank;
    }
    lines.push_back(TrimBlanks(Text(rest.substr(0, take))));
    rest.remove_prefix(take);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  } while (!rest.empty());
  return lines;
}

Text TrimBlanks(const Text& s) {
  std::string_view v = s.view();
  while (!v.empty() && IsBlank(v.front())) v.remove_prefix(1);
  while (!v.empty() && IsBlank(v.back())) v.remove_suffix(1);
  return Text(v);
}

Text RemoveBlanks(const Text& s) {
  Text result;
  for (char c : s.view()) {
    if (!IsBlank(c)) result.Append(c);
  }
  return result;
}

char LowerCaseLetter(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

char UpperCaseLetter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

Text LowerCase(const Text& s) {
  Text result = s;
  for (std::size_t i = 0; i < result.size(); ++i) result[i] = LowerCaseLetter(result[i]);
  return result;
}

std::uint8_t CharacterPosition(const Text& s, char c) {
  std::size_t p = s.view().find(c);
  // A Text holds at most 255 characters, so the position from 1 still fits a byte.
  return p == std::string_view::npos ? 0 : static_cast<std::uint8_t>(p + 1);
}

Text StripComment(const Text& s) {
  std::size_t p = s.view().find('%');
  return p == std::string_view::npos ? s : Text(s.view().substr(0, p));
}

Text Append(const Text& d, const Text& s) {
  Text result = d;
  result.Append(s.view());
  return result;
}

namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::optional<std::int32_t> ReadWholeNumber(const Text& s) {
  std::string_view v = s.view();
  while (!v.empty() && IsBlank(v.front())) v.remove_prefix(1);
  bool negative = false;
  if (!v.empty() && (v.front() == '+' || v.front() == '-')) {
    negative = v.front() == '-';
    v.remove_prefix(1);
  }
  // Gathered unsigned so that all 32 bits can be filled by hexadecimal digits.
  std::uint32_t value = 0;
  if (!v.empty() && v.front() == '$') {
    v.remove_prefix(1);
    if (v.empty()) return std::nullopt;
    for (char c : v) {
      int digit = HexDigitValue(c);
      // Past 0x0FFFFFFF another digit would push bits out of the top. Eight significant digits
      // therefore fit, and $FFFFFFFF reads as -1.
      if (digit < 0 || value > 0x0FFFFFFFu) return std::nullopt;
      value = value * 16 + static_cast<std::uint32_t>(digit);
    }
  } else {
    if (v.empty()) return std::nullopt;
    for (char c : v) {
      if (c < '0' || c > '9') return std::nullopt;
      std::uint64_t next = std::uint64_t{value} * 10 + static_cast<std::uint32_t>(c - '0');
      // The limit applies before the sign, so -2147483648 in decimal is refused.
      if (next > 2147483647u) return std::nullopt;
      value = static_cast<std::uint32_t>(next);
    }
  }
  // Unsigned negation wraps instead of overflowing, which matters for $80000000.
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}

std::optional<std::int64_t> ReadWideWholeNumber(std::string_view v) {
  while (!v.empty() && IsBlank(v.front())) v.remove_prefix(1);
  bool negative = false;
  if (!v.empty() && (v.front() == '+' || v.front() == '-')) {
    negative = v.front() == '-';
    v.remove_prefix(1);
  }
  const bool hexadecimal = !v.empty() && v.front() == '$';
  if (hexadecimal) v.remove_prefix(1);
  if (v.empty()) return std::nullopt;
  const std::uint64_t base = hexadecimal ? 16 : 10;
  constexpr std::uint64_t kMost = 9223372036854775807u;
  std::uint64_t value = 0;
  for (char c : v) {
    const int digit = hexadecimal ? HexDigitValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    // Tests the room left before multiplying, so value itself never overflows. Hexadecimal has the
    // same limit as decimal here: $FFFFFFFFFFFFFFFF is refused rather than read as -1.
    if (digit < 0 || value > (kMost - static_cast<std::uint64_t>(digit)) / base) return std::nullopt;
    value = value * base + static_cast<std::uint64_t>(digit);
  }
  const auto magnitude = static_cast<std::int64_t>(value);
  return negative ? -magnitude : magnitude;
}

// The caller must pass `at` inside the text, as the lead byte is read unchecked. `code` may hold a
// partial value when the result is 0.
std::size_t DecodeUtf8(std::string_view text, std::size_t at, unsigned& code) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned lead = byte(at);
  std::size_t length = 0;
  // Starts at 0xC2 because 0xC0 and 0xC1 could only begin overlong forms. Bytes below 0x80 match
  // no branch and return 0 too.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(at + k) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    code = (code << 6) | (byte(at + k) & 0x3F);
  }
  // Two-byte forms need no test here, as the lead range already excludes their overlong ones.
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  if (overlong || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
  return length;
}

void AppendUtf8(std::string& out, unsigned code) {
  const auto add = [&](unsigned byte) { out += static_cast<char>(byte); };
  if (code < 0x80) {
    add(code);
  } else if (code < 0x800) {
    // The lead byte carries the high bits and each following byte six more: 0xE9 becomes C3 A9.
    add(0xC0 | (code >> 6));
    add(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    add(0xE0 | (code >> 12));
    add(0x80 | ((code >> 6) & 0x3F));
    add(0x80 | (code & 0x3F));
  } else {
    add(0xF0 | (code >> 18));
    add(0x80 | ((code >> 12) & 0x3F));
    add(0x80 | ((code >> 6) & 0x3F));
    add(0x80 | (code & 0x3F));
  }
}

}  // namespace stavix
