/*
 * Translates between page bytes and Unicode code points. Bytes 128 to 159 go through one table,
 * searched backwards for the other direction; the remaining printable bytes equal their code
 * points.
 */
#include "core/page_characters.h"

#include "core/text_utilities.h"

namespace stavix {

namespace {

// The characters of the bytes 128 to 159; 0 where the code page has none.
constexpr unsigned kHighControlRange[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}  // namespace

unsigned PageCharacterOf(unsigned char byte) {
  if (byte < 32 || byte == 127) return 0;
  if (byte >= 128 && byte < 160) return kHighControlRange[byte - 128];
  return byte;
}

std::optional<unsigned char> PageByteOf(unsigned code) {
  if ((code >= 32 && code < 127) || (code >= 160 && code <= 255)) return static_cast<unsigned char>(code);
  // The place in the table gives the byte: 0x2013 stands at k = 22, so it becomes 150.
  for (unsigned k = 0; k < 32; ++k) {
    // Without the test for 0, code 0 would match the table's first empty entry and come back as
    // byte 129.
    if (code != 0 && kHighControlRange[k] == code) return static_cast<unsigned char>(128 + k);
  }
  return std::nullopt;
}

std::string PageTextUtf8(std::string_view page_text, std::string_view unshown) {
  std::string out;
  for (char c : page_text) {
    const unsigned code = PageCharacterOf(static_cast<unsigned char>(c));
    if (code == 0) {
      out += unshown;
    } else {
      AppendUtf8(out, code);
    }
  }
  return out;
}

}  // namespace stavix
