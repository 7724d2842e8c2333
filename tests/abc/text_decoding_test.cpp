#include "abc/text_decoding.h"

#include <gtest/gtest.h>

#include <string>

namespace stavix {
namespace {

struct Case {
  std::string written;  // as the ABC file has it
  std::string page;     // the page's bytes: the Windows Western code page
};

template <std::size_t N>
void ExpectDecoded(const Case (&cases)[N]) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    EXPECT_EQ(DecodePlainText(Text(c.written)).str(), c.page);
  }
}

TEST(TextDecoding, CharactersOfTheCodePageStayAsTheyAre) {
  const Case cases[] = {
      // UTF-8.
      {"Straße © Müller",
       "Stra\xDF"
       "e \xA9 M\xFCller"},
      {"Æsir øre Ñandú",
       "\xC6sir \xF8re \xD1"
       "and\xFA"},
      {"½ ° ¿ « »", "\xBD \xB0 \xBF \xAB \xBB"},
      // The signs the Windows code page adds to Latin-1.
      {"€5 ‘a’ “b” – — … Œuvre Šárka Ÿ ƒ ™ •",
       "\x80"
       "5 \x91"
       "a\x92 \x93"
       "b\x94 \x96 \x97 \x85 \x8Cuvre \x8A\xE1rka \x9F \x83 \x99 \x95"},
      // Bytes that are no UTF-8 are read in the same code page, as older files are written.
      {"Stra\xDF"
       "e \xA9 \x93"
       "b\x94 \x80",
       "Stra\xDF"
       "e \xA9 \x93"
       "b\x94 \x80"},
      // A byte the code page leaves unused, and a lone UTF-8 lead byte before ASCII.
      {"a\x81"
       "b \xC3"
       "x",
       "a?b \xC3"
       "x"},
  };
  ExpectDecoded(cases);
}

TEST(TextDecoding, LettersBeyondTheCodePageShowTheirBaseLetter) {
  const Case cases[] = {
      // Pinyin tone letters: the letter under the tone mark, ü where it is one.
      {"nǚ lǜ lǘ nǖ", "n\xFC l\xFC l\xFC n\xFC"},
      {"mā má mǎ mà", "ma m\xE1 ma m\xE0"},
      {"ǎ ě ǐ ǒ ǔ Ǎ Ǔ", "a e i o u A U"},
      // Latin Extended-A and -B, Vietnamese.
      {"Dvořák Łódź Kraków Đorđe",
       "Dvor\xE1k L\xF3"
       "dz Krak\xF3w Dorde"},
      {"Ĳssel ŉ ǅ", "IJssel 'n D\x9E"},
      {"Việt Nam", "Viet Nam"},
      // Typesetting's other hyphens, spaces and primes.
      {"a‑b c\u2009d 5′", "a-b c d 5'"},
      // What has no form on the page.
      {"♯ 😀 Ω", "? ? ?"},
  };
  ExpectDecoded(cases);
}

TEST(TextDecoding, CombiningMarksPutThemselvesOnTheLetterBefore) {
  const Case cases[] = {
      {"Cafe\u0301", "Caf\xE9"}, {"n\u0303o", "\xF1o"}, {"u\u0308\u0300", "\xFC"},  // ǜ
      {"a\u030C", "a"},                                                             // ǎ
      {"q\u0301 x", "q x"},      // no letter q with an acute: the mark goes
      {"\u0301start", "start"},  // a mark with nothing before it
      {"e\u20DD", "e"},          // an enclosing circle is a mark too
  };
  ExpectDecoded(cases);
}

TEST(TextDecoding, BackslashForms) {
  const Case cases[] = {
      {"\\`e \\'e \\^o \\~n \\\"u", "\xE8 \xE9 \xF4 \xF1 \xFC"},
      {"\\cc \\cC \\oa \\Ho \\vs \\vZ \\vc \\ug", "\xE7 \xC7 \xE5 o \x9A \x8E c g"},
      {"Stra\\ss e \\ae \\AE \\oe \\OE \\aa \\AA \\/o \\/O \\/l",
       "Stra\xDF e \xE6 \xC6 \x9C \x8C \xE5 \xC5 \xF8 \xD8 l"},
      {"\\u00e9t\\u00E9 \\u01dc \\U000000A9 \\U0001F600", "\xE9t\xE9 \xFC \xA9 ?"},
      // A mark on a letter that takes none is dropped; a form cut short stays.
      {"\\`x \\u00 \\u", "x \\u00 \\u"},
      // A backslash before a sign stands for the sign, before a letter it stays.
      {"Fish \\& Chips \\\\ \\n", "Fish & Chips \\ \\n"},
  };
  ExpectDecoded(cases);
}

TEST(TextDecoding, CharacterReferences) {
  const Case cases[] = {
      {"Caf&eacute; &copy; &szlig; &euro; &hellip;", "Caf\xE9 \xA9 \xDF \x80 \x85"},
      {"&#233; &#xE9; &#XE9; &#x1DC; &#x1F600;", "\xE9 \xE9 \xE9 \xFC ?"},
      {"Fish &amp; Chips &lt;1&gt; &quot;", "Fish & Chips <1> \""},
      // Ampersands that start no reference stand for themselves.
      {"Fish & Chips &nosuch; &#; &#x; &; &eacute", "Fish & Chips &nosuch; &#; &#x; &; &eacute"},
      {"&#55296; &#1114112; &#0;", "&#55296; &#1114112; &#0;"},
  };
  ExpectDecoded(cases);
}

TEST(TextDecoding, OlderTitleAccentsBecomeAcuteVowels) {
  const Case cases[] = {
      {"Cafe/", "Caf\xE9"},
      {"E/tude A/da/",
       "\xC9tude \xC1"
       "d\xE1"},
      {"Ab/c /abc", "Ab/c /abc"},
      {"Ne'er O'Brien", "Neer O'Brien"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    EXPECT_EQ(EncodeAccents(Text(c.written)).str(), c.page);
  }
  for (const char vowel : std::string("AEIOUaeiou")) {
    const Text acute = EncodeAccents(Text(std::string(1, vowel) + "/"));
    EXPECT_EQ(AcuteVowelBase(acute[0]), vowel);
  }
  for (const char other : std::string("xY?\xE8\xFD\xC0")) EXPECT_EQ(AcuteVowelBase(other), 0) << other;
}

}  // namespace
}  // namespace stavix
