#include "finish/text_placement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/conversion.h"

namespace stavix {
namespace {

using testing::PageText;

// Annotations and chord names of one staff (style 1, the tempo text left
// out), as the finished page holds them. Staff 1 has no header texts here;
// its baseline is 75, so an annotation's own place is y 30, and a short last
// staff keeps its natural spacing.
std::vector<PageText> Annotations(const std::string& header, const std::string& body) {
  const NwFile file = testing::ConvertToFile(header, body);
  std::vector<PageText> texts;
  for (const PageText& t : testing::TextsOf(file.staves.at(0), text_style::kAnnotation)) {
    if (t.text.empty() || t.text[0] != '=') texts.push_back(t);
  }
  return texts;
}

TEST(CarriedTexts, NeverOverprintAndNeverLeaveThePage) {
  struct Case {
    const char* what;
    const char* header;
    const char* body;
    std::vector<PageText> texts;
  };
  const Case cases[] = {
      {"one chord name stays where the scan put it", "L:1/8\nK:C", "\"G\"B2 c|", {{95, 30, 1, "G"}}},
      {"chord names on one note stack, each above the last",
       "L:1/8\nK:C",
       "\"G\"\"D\"\"F\"B2 c|",
       {{95, 30, 1, "G"}, {95, 22, 1, "D"}, {95, 14, 1, "F"}}},
      {"a blank annotation takes no room", "L:1/8\nK:C", "\" \"\"G\"B2 c|", {{95, 30, 1, " "}, {95, 30, 1, "G"}}},
      {"a chord name that would touch the one before goes above it",
       "L:1/8\nK:C",
       "\"Cmaj7\"c/\"Am7\"d/ e|",
       {{83, 30, 1, "Cmaj7"}, {113, 22, 1, "Am7"}}},
      {"chord names half a character apart stay on their line",
       "L:1/8\nK:C",
       "\"Cmaj7\"c\"G\"d e|",
       {{83, 30, 1, "Cmaj7"}, {124, 30, 1, "G"}}},
      {"a text left of the page edge starts at it, its pieces together",
       "L:1/8\nK:C",
       "\"Slowly, with feeling, and gently\"B2 c|",
       {{0, 30, 1, "Slowly, with"}, {72, 30, 1, " feeling, an"}, {144, 30, 1, "d gently"}}},
      {"a text past the staff's end ends at it", "L:1/8\nK:C", "B2 c2|\"Fine\"", {{148, 30, 1, "Fine"}}},
      {"a text goes above the tempo text it would overprint",
       "Q:1/4=120\nL:1/8\nK:C",
       "\"Slowly, with feeling\"B2 c|",
       {{38, 21, 1, "Slowly, with"}, {110, 21, 1, " feeling"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Annotations(c.header, c.body), c.texts) << c.what;
  }
}

// The texts of a stretched staff are placed where justification moved them.
TEST(CarriedTexts, StackOnAStretchedStaff) {
  const NwFile file = testing::ConvertToFile("L:1/8\nK:C", "\"Em\"\"C\"edc \"G\"BAG|\nabc|");
  const std::vector<PageText> texts = testing::TextsOf(file.staves.at(0), text_style::kAnnotation);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].y, 30);
  EXPECT_EQ(texts[1].y, 22);
  EXPECT_GT(texts[1].x, texts[0].x);  // "C" is one character narrower than "Em"
  EXPECT_EQ(texts[2].y, 30);
}

}  // namespace
}  // namespace stavix

namespace stavix {
namespace {

// A part's label (a P: line in the body, or [P:...] in a line) shows where
// the part begins, above the staff in the title's style, above the chord names
// there; the header's P: line, the order of the parts, stays unshown.
TEST(CarriedTexts, PartLabels) {
  struct Case {
    const char* what;
    const char* header;
    const char* body;
    std::vector<std::vector<testing::PageText>> labels;  // of each staff
  };
  const Case cases[] = {
      {"a P: line labels the next staff",
       "P:AB\nL:1/8\nK:C",
       "P:A\nBcd|\nP:B\ndef|",
       {{{102, 23, 2, "A"}}, {{102, 113, 2, "B"}}}},
      {"over a chord name, the label goes above it", "L:1/8\nK:C", "P:A\n\"Am\"Bcd|", {{{102, 15, 2, "A"}}}},
      {"an inline label begins at its point", "L:1/8\nK:C", "Bcd|[P:B]efg|", {{{213, 23, 2, "B"}}}},
      {"an empty label shows nothing", "L:1/8\nK:C", "P:\nBcd|[P: ]e|", {{}}},
      {"a label before a line without notes waits", "L:1/8\nK:C", "P:A\n\"G\"\nBcd|", {{{102, 15, 2, "A"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const NwFile file = testing::ConvertToFile(c.header, c.body);
    ASSERT_EQ(file.staves.size(), c.labels.size());
    for (std::size_t k = 0; k < c.labels.size(); ++k) {
      EXPECT_EQ(testing::TextsOf(file.staves[k], text_style::kTitle), c.labels[k]) << "staff " << k + 1;
    }
  }
}

}  // namespace
}  // namespace stavix

namespace stavix {
namespace {

// Marks the page has no glyph for are shown as their written form, in the
// annotations' style: the trill and the marks of the tune's form above their
// note or bar line, dynamics and hairpins under the staff below their note.
TEST(CarriedTexts, MarksShownAsText) {
  struct Case {
    const char* body;
    std::vector<testing::PageText> texts;
  };
  const Case cases[] = {
      {"!trill!B2 c|", {{92, 30, 1, "tr"}}},
      {"TB2 c|", {{92, 30, 1, "tr"}}},
      {"!trill(!B2 !trill)!c|", {{92, 30, 1, "tr"}}},
      {"B2 c!D.C.!|", {{143, 30, 1, "D.C."}}},
      {"B2 c!D.S.!|", {{143, 30, 1, "D.S."}}},
      {"B2 c!fine!|]", {{143, 30, 1, "Fine"}}},
      {"!segno!B2 c|", {{83, 30, 1, "Segno"}}},
      {"B2 !coda!c|", {{120, 30, 1, "Coda"}}},
      {"B2 c!dacapo!|", {{125, 30, 1, "Da Capo"}}},
      {"B2 c!dacoda!|", {{125, 30, 1, "To Coda"}}},
      // Twelve characters: the second piece is empty, as the text splitter makes it.
      {"B2 c!D.C.alfine!|", {{95, 30, 1, "D.C. al Fine"}, {167, 30, 1, ""}}},
      // Dynamics under the staff, and below the stem of a note whose stem points down there.
      {"!p!B2 !pp!c !ppp!d !mp!e !mf!f|",
       {{95, 97, 1, "p"}, {126, 95, 1, "pp"}, {152, 95, 1, "ppp"}, {184, 95, 1, "mp"}, {213, 95, 1, "mf"}}},
      {"!f!G !ff!A !fff!G !sfz!A !fp!G|",
       {{95, 95, 1, "f"}, {121, 95, 1, "ff"}, {147, 95, 1, "fff"}, {176, 95, 1, "sfz"}, {208, 95, 1, "fp"}}},
      {"!f!C,2 d|", {{95, 120, 1, "f"}}},
      {"!crescendo(!GA !crescendo)!G !<(!A !<)!G|", {{80, 95, 1, "cresc."}, {167, 95, 1, "cresc."}}},
      {"!diminuendo(!GA !>(!G|", {{86, 95, 1, "dim."}, {144, 95, 1, "dim."}}},
      // The same rules as for annotations: a chord name and a mark on one note stack.
      {"\"G\"!trill!B2 c|", {{95, 30, 1, "G"}, {92, 22, 1, "tr"}}},
  };
  for (const Case& c : cases) {
    const NwFile file = testing::ConvertToFile("L:1/8\nK:C", c.body);
    EXPECT_EQ(testing::TextsOf(file.staves.at(0), text_style::kAnnotation), c.texts) << c.body;
  }
}

}  // namespace
}  // namespace stavix
