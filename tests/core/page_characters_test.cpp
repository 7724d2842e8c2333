#include "core/page_characters.h"

#include <gtest/gtest.h>

namespace stavix {
namespace {

// The converter writes a character with PageByteOf and the readers show a
// byte with PageCharacterOf: the two must say the same of every byte.
TEST(PageCharacters, BothDirectionsAgree) {
  int shown = 0;
  for (unsigned byte = 0; byte < 256; ++byte) {
    const unsigned code = PageCharacterOf(static_cast<unsigned char>(byte));
    if (code == 0) continue;
    ++shown;
    EXPECT_EQ(PageByteOf(code), byte) << byte;
  }
  // 95 of ASCII, 96 of Latin-1 and the 27 signs the code page adds between 128 and 159.
  EXPECT_EQ(shown, 95 + 96 + 27);
  for (unsigned code = 0; code < 0x30000; ++code) {
    const std::optional<unsigned char> byte = PageByteOf(code);
    if (byte) {
      EXPECT_EQ(PageCharacterOf(*byte), code) << code;
    }
  }
}

TEST(PageCharacters, TextsInUtf8) {
  struct Case {
    std::string page;
    std::string utf8;
  };
  const Case cases[] = {
      {"Stra\xDF"
       "e \xA9",
       "Straße ©"},
      {"\x93"
       "a\x94 \x80 \x85 \x96",
       "“a” € … –"},
      {"a\x81"
       "b\x01"
       "c\x7F",
       "a?b?c?"},
      {"Ren\xC3\xA9", "RenÃ©"},  // one character a byte, whatever the bytes would be in UTF-8
  };
  for (const Case& c : cases) EXPECT_EQ(PageTextUtf8(c.page), c.utf8) << c.utf8;
}

}  // namespace
}  // namespace stavix
