// Voice overlays: the music after '&' sounds with the voice's bar, on a staff
// of its own under the voice's, rests holding the time it leaves, its bar
// lines where the voice's stand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inspect/nw_notes.h"
#include "support/conversion.h"

namespace stavix {
namespace {

constexpr std::string_view kHeader = "T:Overlay\nM:4/4\nL:1/8\nK:G";

// The bars of a staff as `nwdump --notes` reads them.
std::vector<std::string> Bars(const std::string& text, int staff) {
  std::vector<std::string> bars;
  const std::string heading = "staff " + std::to_string(staff) + ":";
  std::size_t at = text.find(heading);
  if (at == std::string::npos) return bars;
  for (at = text.find('\n', at); at != std::string::npos && text.compare(at + 1, 6, "  bar ") == 0;
       at = text.find('\n', at + 1)) {
    const std::size_t start = text.find(": ", at) + 2;
    bars.push_back(text.substr(start, text.find('\n', at + 1) - start));
  }
  return bars;
}

TEST(VoiceOverlays, TheOverlayIsAStaffUnderItsVoiceThatKeepsTheBarsLengths) {
  struct Case {
    const char* body;
    std::vector<std::string> voice;
    std::vector<std::string> overlay;
  };
  const Case cases[] = {
      // A bar without overlay is one rest of the bar's length on the overlay's staff.
      {"c2d2 e2f2 & E2F2 G2A2|B8|\n",
       {"C5 1/4, D5 1/4, E5 1/4, F#5 1/4 |", "B4 1 |"},
       {"E4 1/4, F#4 1/4, G4 1/4, A4 1/4 |", "z 1 |"}},
      // Accidentals hold in each staff's bar on their own: the overlay's c is natural.
      {"^c2 c2 d4 & c2 c2 B4|\n", {"C#5 1/4, C#5 1/4, D5 1/2 |"}, {"C5 1/4, C5 1/4, B4 1/2 |"}},
      // An overlay shorter than its bar is filled to the bar's end.
      {"c8 & E2|\n", {"C5 1 |"}, {"E4 1/4, z 3/4 |"}},
      // (& ... & ... &) spans bars: the overlay sounds from where "(&" stands.
      {"GA(&Bc|de&FG|AB&)cd|\n",
       {"G4 1/8, A4 1/8, B4 1/8, C5 1/8 |", "D5 1/8, E5 1/8, C5 1/8, D5 1/8 |"},
       {"z 1/4, F#4 1/8, G4 1/8 |", "A4 1/8, B4 1/8, z 1/4 |"}},
  };
  for (const Case& c : cases) {
    const NwFile page = testing::ConvertToFile(kHeader, c.body);
    ASSERT_EQ(page.staves.size(), 2u) << c.body;
    const std::string notes = FormatPlayedNotes(ReadPlayedNotes(page));
    EXPECT_EQ(Bars(notes, 1), c.voice) << c.body << notes;
    EXPECT_EQ(Bars(notes, 2), c.overlay) << c.body << notes;
  }
}

std::vector<int> BarLineXs(const NwStaff& staff) {
  std::vector<int> xs;
  for (const NwObject& object : staff.objects) {
    if (object.kind() == kind::kBarLine) xs.push_back(object.signed_x());
  }
  return xs;
}

TEST(VoiceOverlays, TheOverlaysBarLinesStandAtTheVoicesOnEveryLine) {
  // The voice's lines justified and left short, the overlay's notes far
  // fewer or more than the voice's in a bar.
  const NwFile page = testing::ConvertToFile(kHeader,
                                             "cdef gabc'|c'8 & C/D/E/F/ G/A/B/c/ d/e/f/g/ a/b/c'/d'/|B8|c8|\n"
                                             "A8 & a2b2c'2d'2|G8|]\n");
  ASSERT_EQ(page.staves.size(), 4u);
  EXPECT_EQ(BarLineXs(page.staves[1]), BarLineXs(page.staves[0]));
  EXPECT_EQ(BarLineXs(page.staves[3]), BarLineXs(page.staves[2]));
  EXPECT_EQ(page.staves[1].end_x, page.staves[0].end_x);
  EXPECT_EQ(page.staves[3].end_x, page.staves[2].end_x);
}

TEST(VoiceOverlays, AVoiceWithoutOverlaysKeepsOneStaffALine) {
  // '&' inside annotations and words is no overlay.
  const NwFile page = testing::ConvertToFile(kHeader, "\"A&B\"c8|d8|\nw:rock&roll\n");
  EXPECT_EQ(page.staves.size(), 1u);
}

}  // namespace
}  // namespace stavix
