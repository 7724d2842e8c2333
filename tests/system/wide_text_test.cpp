/*
 * Checks the conversion between UTF-8 and UTF-16. Well-formed names and lone surrogates must
 * survive both directions, while bytes that are not UTF-8 are tested one way only, since they come
 * out as ordinary characters.
 */
#include "system/wide_text.h"

#include <gtest/gtest.h>

namespace stavix {
namespace {

TEST(WideText, NamesSurviveTheWayThereAndBack) {
  struct Case {
    const char* what;
    std::u16string wide;
    std::string utf8;
  };
  // A surrogate without its partner is written as three bytes of its own, D834 as ED A0 B4, so
  // even such a name comes back unchanged.
  const Case cases[] = {
      {"plain", u"tunes.abc", "tunes.abc"},
      {"accents", u"Caf\u00e9 M\u00fcller", "Caf\xC3\xA9 M\xC3\xBCller"},
      {"other scripts", u"\u65e5\u672c \u0391", "\xE6\x97\xA5\xE6\x9C\xAC \xCE\x91"},
      {"outside the basic plane", u"\U0001D11E", "\xF0\x9D\x84\x9E"},
      {"lone high surrogate", std::u16string(1, u'\xD834') + u"x", "\xED\xA0\xB4x"},
      {"lone low surrogate at the end", std::u16string(u"a") + u'\xDD1E', "a\xED\xB4\x9E"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Utf8FromWide(c.wide), c.utf8);
    EXPECT_EQ(WideText(c.utf8), c.wide);
  }
}

TEST(WideText, BytesThatAreNoUtf8ReadAsLatin1) {
  struct Case {
    const char* what;
    std::string text;
    std::u16string wide;
  };
  // The fallback works byte by byte, not on the whole text: in the last case E9 is read as Latin-1
  // and the C3 A9 after it still as UTF-8.
  const Case cases[] = {
      {"Latin-1 title", "Caf\xE9", u"Caf\u00e9"},
      {"cut sequence at the end", "a\xC3", u"a\u00c3"},
      {"overlong slash", "\xC0\xAF", u"\u00c0\u00af"},
      {"mixed with UTF-8", "\xE9\xC3\xA9", u"\u00e9\u00e9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WideText(c.text), c.wide);
  }
}

}  // namespace
}  // namespace stavix
