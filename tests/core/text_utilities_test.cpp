/*
 * Pins down the edge cases of the helpers for Text, a string that holds at most 255 characters:
 * counts beyond the length, blanks and tabs, bytes outside ASCII, and numbers at the limits of 32
 * bits.
 */
#include "core/text_utilities.h"

#include <gtest/gtest.h>

namespace stavix {
namespace {

TEST(TextUtilities, LeftAndRightPart) {
  const Text abc("abc");
  EXPECT_EQ(LeftPart(abc, 0), "");
  EXPECT_EQ(LeftPart(abc, 2), "ab");
  EXPECT_EQ(LeftPart(abc, 255), "abc");
  const Text abcdef("abcdef");
  EXPECT_EQ(RightPart(abcdef, 2), "ef");
  EXPECT_EQ(RightPart(abcdef, 0), "");
  EXPECT_EQ(RightPart(abcdef, 9), "abcdef");
  // A count of length - 2 taken modulo 256.
  EXPECT_EQ(RightPart(Text("a"), static_cast<std::uint8_t>(1 - 2)), "a");
  // 0 - 2 wraps to 254, and a count beyond the length yields the whole text, here empty.
  EXPECT_EQ(RightPart(Text(""), static_cast<std::uint8_t>(0 - 2)), "");
}

TEST(TextUtilities, Normalisations) {
  EXPECT_EQ(TrimBlanks(Text("  a b  ")), "a b");
  EXPECT_EQ(TrimBlanks(Text("     ")), "");
  EXPECT_EQ(TrimBlanks(Text("\tabc \t")), "abc");  // a tab is a blank too
  EXPECT_EQ(RemoveBlanks(Text("L:\t1/8\t")), "L:1/8");
  EXPECT_EQ(RemoveBlanks(Text(" K : G maj ")), "K:Gmaj");
  EXPECT_EQ(LowerCase(Text("X:12 ABC")), "x:12 abc");
  EXPECT_EQ(LowerCase(Text("\xC9")), "\xC9");
  EXPECT_EQ(StripComment(Text("abc % x")), "abc ");
  EXPECT_EQ(StripComment(Text("%x")), "");
  EXPECT_EQ(StripComment(Text("abc")), "abc");
  EXPECT_EQ(UpperCaseLetter('q'), 'Q');
  EXPECT_EQ(UpperCaseLetter('1'), '1');
}

TEST(TextUtilities, CharacterPosition) {
  // Positions count from 1, which leaves 0 free to mean that the character is absent.
  EXPECT_EQ(CharacterPosition(Text("abc"), '%'), 0);
  EXPECT_EQ(CharacterPosition(Text("a.b.c"), '.'), 2);
  EXPECT_EQ(CharacterPosition(Text(""), 'a'), 0);
}

TEST(TextUtilities, StoringCutsAt255Characters) {
  Text t(std::string(300, 'x'));
  EXPECT_EQ(t.size(), 255u);
  t.Append('y');
  EXPECT_EQ(t.size(), 255u);
  EXPECT_EQ(StripComment(t).size(), 255u);
}

TEST(TextUtilities, WholeNumberReading) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> value;
  };
  // Leading blanks are skipped, but a trailing one makes the text invalid. Decimal digits stop at
  // 2147483647 even after a minus sign, so -2147483648 is refused, while $ digits may fill all 32
  // bits and are read as two's complement: $80000000 gives that same lowest value. The limit is on
  // the value and not on the number of digits, as $000000001 shows.
  const Case cases[] = {
      {"12", 12},
      {"  +7", 7},
      {"-3", -3},
      {"$1f", 31},
      {"$FFFFFFFF", -1},
      {"2147483647", 2147483647},
      {"2147483648", std::nullopt},
      {"12a", std::nullopt},
      {"12 ", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"$", std::nullopt},
      {"$100000000", std::nullopt},
      {"0007", 7},
      {"-$10", -16},
      {"$80000000", -2147483647 - 1},
      {"$000000001", 1},
      {"-2147483648", std::nullopt},
      {"- 1", std::nullopt},
      {"+-1", std::nullopt},
      {"$-1", std::nullopt},
      {"$1g", std::nullopt},
      {"\t1", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadWholeNumber(Text(c.text)), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace stavix
