/*
 * Converts one code point at a time in either direction. Towards UTF-16, each position is tried as
 * UTF-8, then as a three-byte surrogate, then taken as a single byte, so no input is refused.
 */
#include "system/wide_text.h"

#include "core/text_utilities.h"

namespace stavix {

namespace {

bool IsSurrogate(unsigned code) { return code >= 0xD800 && code <= 0xDFFF; }

// The three-byte form of a lone surrogate at text[at], or 0.
std::size_t DecodeSurrogate(std::string_view text, std::size_t at, unsigned& code) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  // ED A0 80 passes and gives 0xD000 | 0x20 << 6 | 0 = 0xD800; a second byte below A0 belongs to
  // an ordinary character.
  if (at + 3 > text.size() || byte(at) != 0xED || (byte(at + 1) & 0xE0) != 0xA0 || (byte(at + 2) & 0xC0) != 0x80) {
    return 0;
  }
  code = 0xD000 | (byte(at + 1) & 0x3F) << 6 | (byte(at + 2) & 0x3F);
  return 3;
}

}  // namespace

std::string Utf8FromWide(std::u16string_view wide) {
  std::string text;
  text.reserve(wide.size());
  for (std::size_t at = 0; at < wide.size(); ++at) {
    unsigned code = wide[at];
    // D83D DE00 becomes 0x10000 + 0xF400 + 0x200 = 0x1F600, and ++at consumes the low half. A half
    // without its partner goes on unchanged.
    if (code >= 0xD800 && code <= 0xDBFF && at + 1 < wide.size() && wide[at + 1] >= 0xDC00 && wide[at + 1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (wide[++at] - 0xDC00u);
    }
    AppendUtf8(text, code);
  }
  return text;
}

std::u16string WideText(std::string_view text) {
  std::u16string wide;
  wide.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    unsigned code = 0;
    std::size_t length = DecodeUtf8(text, at, code);
    if (length == 0) length = DecodeSurrogate(text, at, code);
    if (length == 0) {
      code = static_cast<unsigned char>(text[at]);
      length = 1;
    }
    at += length;
    if (code >= 0x10000 && !IsSurrogate(code)) {
      wide += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      wide += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      wide += static_cast<char16_t>(code);
    }
  }
  return wide;
}

}  // namespace stavix
