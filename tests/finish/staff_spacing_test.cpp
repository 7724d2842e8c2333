#include "finish/staff_spacing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/conversion.h"

namespace stavix {
namespace {

std::vector<int> Baselines(const NwFile& file) {
  std::vector<int> baselines;
  for (const NwStaff& staff : file.staves) baselines.push_back(staff.baseline);
  return baselines;
}

// Staves stand 90 units apart; a staff stands lower only where the verses of
// the staff above, or its own texts above it, need the room.
TEST(StaffSpacing, StavesStandLowerOnlyWhereTheirTextsNeedTheRoom) {
  struct Case {
    const char* what;
    const char* body;
    std::vector<int> baselines;
  };
  const Case cases[] = {
      {"no words", "efg|\n\"C\"efg|\nefg|", {75, 165, 255}},
      {"two verses over a staff with chord names", "efg|\nw:la\nw:la\n\"C\"efg|", {75, 165}},
      // Five verses end 72 under the baseline; the staff below needs only
      // its own staff lines clear of them.
      {"five verses over a staff without texts", "efg|\nw:la\nw:la\nw:la\nw:la\nw:la\nefg|", {75, 165}},
      // Its chord names stand 45 above its baseline: 72 + 45.
      {"five verses over chord names", "efg|\nw:la\nw:la\nw:la\nw:la\nw:la\n\"C\"efg|\nefg|", {75, 192, 282}},
      // Verses under low notes start under them (29): the third ends at 59.
      {"three verses under low notes", "A,B,C|\nw:la\nw:la\nw:la\n\"C\"efg|", {75, 179}},
      // Three verses end 50 under the baseline; of two chord names the second
      // stands over the first, 53 above its baseline.
      {"verses over stacked chord names", "efg|\nw:la\nw:la\nw:la\n\"C\"\"D\"efg|", {75, 178}},
      // Only texts that stand over or under each other count.
      {"verses beside chord names", "efg|\nw:la\nw:la\nw:la\nw:la\nw:la\nefg\"C\"g|", {75, 165}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Baselines(testing::ConvertToFile("L:1/4\nK:C", c.body)), c.baselines) << c.what;
  }
}

// The music of two staves keeps a staff space apart: very low notes (on
// their ledger lines) over very high notes of the next staff move it down,
// as far as they need; notes side by side at other places move nothing.
TEST(StaffSpacing, StavesStandLowerWhereTheirMusicWouldTouch) {
  struct Case {
    const char* what;
    const char* body;
    std::vector<int> baselines;
  };
  const Case cases[] = {
      {"notes within their staves", "efg|\nefg|", {75, 165}},
      {"low notes over notes in the next staff", "C,D,E,|\nefg|", {75, 165}},
      // C,, reaches 64 under its baseline, c'' 49 over its own: with a staff space, 119.
      {"a very low note over a very high one", "C,,|\nc''|", {75, 194}},
      {"the same notes at other places", "C,,|\nzc''|", {75, 165}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Baselines(testing::ConvertToFile("L:1/4\nK:C", c.body)), c.baselines) << c.what;
  }
}

// The staff moves as a whole: everything it shows keeps its place on the staff.
TEST(StaffSpacing, AMovedStaffTakesEverythingItShowsWithIt) {
  const NwFile moved = testing::ConvertToFile("L:1/4\nK:C", "efg|\nw:a\nw:b\nw:c\nw:d\nw:e\n\"C\"(e-e f)|");
  const NwFile kept = testing::ConvertToFile("L:1/4\nK:C", "efg|\n\"C\"(e-e f)|");
  const NwStaff& a = moved.staves.at(1);
  const NwStaff& b = kept.staves.at(1);
  const int distance = a.baseline - b.baseline;
  ASSERT_GT(distance, 0);
  ASSERT_EQ(a.objects.size(), b.objects.size());
  for (std::size_t k = 0; k < a.objects.size(); ++k) {
    NwObject back = a.objects[k];
    back.y = static_cast<std::uint16_t>(back.y - distance);
    if (NwCurvePoint* point = back.As<NwCurvePoint>()) {
      point->top = static_cast<std::uint16_t>(point->top - distance);
      point->bottom = static_cast<std::uint16_t>(point->bottom - distance);
    }
    EXPECT_EQ(back, b.objects[k]) << "object " << k + 1;
  }
}

// Credit lines under a title that they would touch, with the origin line
// under them, reach into the first staff: it moves down clear of them, with
// its texts; the page's top stays where it is. The texts of the staff that
// stacked over the credit lines stay there.
TEST(StaffSpacing, ATallPageTopPushesTheFirstStaffDown) {
  const std::string credit(60, 'w');
  const NwFile file = testing::ConvertToFile(
      "T:A Title\nC:" + credit + "\nC:" + credit + "\nC:" + credit + "\nO:Irish\nL:1/4\nK:C", "efg|\"C\"efg|\nefg|");
  const NwStaff& first = file.staves.at(0);
  std::vector<int> credit_ys;
  for (const testing::PageText& t : testing::TextsOf(first, text_style::kComposer)) {
    if (credit_ys.empty() || credit_ys.back() != t.y) credit_ys.push_back(t.y);
  }
  EXPECT_EQ(credit_ys, (std::vector<int>{19, 30, 41}));
  const std::vector<testing::PageText> origin = testing::TextsOf(first, text_style::kOriginRhythm);
  ASSERT_EQ(origin.size(), 1u);
  EXPECT_EQ(origin[0].y, 56);
  // The origin line ends at 65; the staff's top line stands a unit lower.
  EXPECT_EQ(first.baseline - 12, 65 + 1);
  EXPECT_EQ(file.staves.at(1).baseline, first.baseline + 90);
  const std::vector<testing::PageText> chords = testing::TextsOf(first, text_style::kAnnotation);
  ASSERT_EQ(chords.size(), 1u);
  EXPECT_EQ(chords[0].y, 11);  // over the credit lines, under the title's row
}

// The tempo mark stays at the page's top as a whole, its note beside its
// text, when the first staff moves down under long credit lines.
TEST(StaffSpacing, TheTempoMarkStaysWholeOverAStaffMovedDown) {
  const std::string credit(60, 'w');
  const NwFile file = testing::ConvertToFile(
      "T:A Title\nC:" + credit + "\nC:" + credit + "\nC:" + credit + "\nO:Irish\nQ:1/4=100\nL:1/4\nK:C",
      "efg|efg|\nefg|");
  const NwStaff& first = file.staves.at(0);
  ASSERT_GT(first.baseline, 75);  // moved down
  const NwObject* note = nullptr;
  const NwObject* text = nullptr;
  for (const NwObject& o : first.objects) {
    if (o.As<NwSymbol>() != nullptr && note == nullptr) note = &o;
    if (const NwText* t = o.As<NwText>(); t != nullptr && t->view() == "=100") text = &o;
  }
  ASSERT_NE(note, nullptr);
  ASSERT_NE(text, nullptr);
  // As the tempo mark stands over a staff at the first baseline, 75: note 40 above it, text 46.
  EXPECT_EQ(note->signed_y(), 35);
  EXPECT_EQ(text->signed_y(), 29);
}

}  // namespace
}  // namespace stavix
