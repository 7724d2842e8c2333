// Short strings of ABC text and the small operations that normalise them.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stavix {

// A string of 0 to 255 one-byte characters. Storing more cuts silently.
class Text {
 public:
  static constexpr std::size_t kCapacity = 255;

  Text() = default;
  explicit Text(std::string_view s) { Assign(s); }
  // Copies only the characters in use: texts are copied often and are mostly short.
  Text(const Text& other) : length_(other.length_) { std::copy_n(other.chars_.data(), length_, chars_.data()); }
  Text& operator=(const Text& other) {
    length_ = other.length_;
    std::copy_n(other.chars_.data(), length_, chars_.data());
    return *this;
  }
  Text& operator=(std::string_view s) {
    Assign(s);
    return *this;
  }

  void Assign(std::string_view s);
  void Append(char c);
  void Append(std::string_view s);
  void Clear() { length_ = 0; }
  void PopBack() {
    if (length_ > 0) --length_;
  }
  void CutTo(std::size_t capacity);

  std::size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }
  char operator[](std::size_t i) const { return chars_[i]; }
  char& operator[](std::size_t i) { return chars_[i]; }
  std::string_view view() const { return {chars_.data(), length_}; }
  std::string str() const { return std::string(view()); }
  bool Contains(char c) const { return view().find(c) != std::string_view::npos; }
  bool Contains(std::string_view s) const { return view().find(s) != std::string_view::npos; }

  friend bool operator==(const Text& a, const Text& b) { return a.view() == b.view(); }
  friend bool operator==(const Text& a, std::string_view b) { return a.view() == b; }

 private:
  std::uint8_t length_ = 0;
  std::array<char, kCapacity> chars_;  // only the first length_ are in use
};

// A blank separates words: the space, and the tab that many editors put in.
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Whether the line is a field line of `letter` ("W:words" of 'W'). Fields
// whose letter ABC reads in either case (P:, V:) match `letter` in either
// case; w: and W: are two fields.
enum class LetterCase { kExact, kEither };
bool IsFieldLine(std::string_view line, char letter, LetterCase letter_case = LetterCase::kExact);

// The first n characters of s (all of s when n is at least its length).
Text LeftPart(const Text& s, std::uint8_t n);
// The last n characters of s (all of s when n is at least its length).
Text RightPart(const Text& s, std::uint8_t n);
Text TrimBlanks(const Text& s);
// A line broken into lines of at most `characters` characters (and of at
// most a text's length), at blanks where it has them, each without the
// blanks around it.
std::vector<Text> BrokenAtBlanks(std::string_view line, std::size_t characters);
Text RemoveBlanks(const Text& s);
Text LowerCase(const Text& s);
// Position (from 1) of the first c in s, 0 when there is none.
std::uint8_t CharacterPosition(const Text& s, char c);
// s without its first '%' and everything after it.
Text StripComment(const Text& s);
Text Append(const Text& d, const Text& s);
char UpperCaseLetter(char c);
char LowerCaseLetter(char c);
// Leading blanks, an optional sign, then decimal digits or '$' and hexadecimal
// digits running to the end of s.
std::optional<std::int32_t> ReadWholeNumber(const Text& s);
// The same read into 64 bits, for numbers that name things rather than
// measure them (a tune's X: number); nothing past the 64-bit range.
std::optional<std::int64_t> ReadWideWholeNumber(std::string_view s);

// The length of the UTF-8 sequence at text[at], with its code point in `code`;
// 0 when the bytes there are no well-formed UTF-8 (overlong forms, surrogates
// and code points above U+10FFFF included).
std::size_t DecodeUtf8(std::string_view text, std::size_t at, unsigned& code);

// Appends the UTF-8 form of a code point (below U+110000; a lone surrogate
// gets its three-byte form).
void AppendUtf8(std::string& out, unsigned code);

}  // namespace stavix
