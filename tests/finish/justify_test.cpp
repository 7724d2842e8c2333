#include "finish/justify.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/staff_draft.h"
#include "support/conversion.h"
#include "support/record_view.h"

namespace stavix {
namespace {

using testing::ConvertToFile;
using testing::StaffState;

// One hand-built object of a staff, from index 2 on, and the x it must end at.
struct Placed {
  std::uint16_t x;
  std::uint16_t moved_x;
  std::uint8_t object_kind = kind::kNote;
  bool fixed = false;
  std::uint8_t bar_style = bar_style::kSingle;
  std::int16_t length = 0;  // of a line
  std::int16_t moved_length = 0;
};

constexpr std::uint16_t Signed(int x) { return static_cast<std::uint16_t>(x); }

struct Staff {
  const char* name;
  bool last;
  std::vector<Placed> objects;
  std::uint16_t end_x;
};

void PlaceAll(ConversionState& state, const std::vector<Placed>& objects) {
  PlaceObject(state.draft, 1, MakeObject(40, 75, 3, NwClef{}));
  unsigned index = 2;
  for (const Placed& p : objects) {
    NwObject object = MakeObject(p.x, 60, glyph::kNoteHead, NwNote{});
    if (p.object_kind == kind::kBarLine) {
      object = MakeObject(p.x, 60, glyph::kBarLine, NwBarLine{p.bar_style});
    } else if (p.object_kind == kind::kLine) {
      object = MakeObject(p.x, 60, glyph::kPlain, NwLine{p.length, -10});
    } else if (p.object_kind == kind::kText) {
      object = MakeObject(p.x, 60, glyph::kPlain, NwText{});
    }
    PlaceObject(state.draft, index, object);
    if (p.fixed) SetFixedFlag(state.draft, index);
    ++index;
  }
}

// The first music object is object 2 in every case. A staff of two bars or
// more is stretched; one of one bar or less keeps its natural spacing.
TEST(JustifyStaff, StretchesOrLeavesTheStaff) {
  constexpr std::uint8_t kBar = kind::kBarLine;
  const Staff cases[] = {
      {"not the last staff",
       false,
       {{120, 120}, {500, 586, kBar}, {650, 770}, {500, 586, kind::kLine, false, 0, 150, 184}, {800, 958, kBar}},
       960},
      {"last staff ending at 800",
       true,
       {{120, 120}, {500, 586, kBar}, {650, 770}, {500, 586, kind::kLine, false, 0, 150, 184}, {800, 958, kBar}},
       960},
      {"last staff ending at 700", true, {{120, 120}, {500, 500, kBar}, {600, 600}, {700, 700, kBar}}, 702},
      {"last staff ending at 716", true, {{120, 120}, {500, 500, kBar}, {600, 600}, {716, 716, kBar}}, 718},
      {"last staff ending at 717", true, {{120, 120}, {300, 371, kBar}, {500, 651}, {717, 958, kBar}}, 960},
      {"longer than the line", false, {{120, 120}, {1000, 800, kBar}, {1200, 955}}, 960},
      {"fixed objects in between",
       false,
       {{120, 120},
        {300, 300, kind::kText, true},
        {500, 586, kBar},
        {600, 709},
        {1100, 1100, kind::kText, true},
        {800, 958, kBar}},
       960},
      {"last object at the first one's x",
       false,
       {{120, 120}, {121, 955, kBar}, {119, Signed(120 - 835)}, {120, 120}},
       960},
      // Left of the page edge, x reads as a negative number.
      {"first object below 0",
       false,
       {{Signed(-20), Signed(-20)}, {100, 122, kBar}, {300, 360}, {800, 958, kBar}},
       960},
      {"last staff ending below 0", true, {{120, 120}, {Signed(-20), Signed(-20), kind::kText}}, Signed(-18)},
      // One bar, or a pickup alone: the staff keeps its spacing and ends after its music.
      {"one bar", false, {{120, 120}, {500, 500}, {800, 800, kBar}}, 802},
      {"a bar line and a note", false, {{120, 120, kBar}, {144, 144}}, 146},
      {"one bar between two bar lines", false, {{120, 120, kBar}, {144, 144}, {180, 180}, {204, 204, kBar}}, 206},
  };
  for (const Staff& c : cases) {
    SCOPED_TRACE(c.name);
    ConversionState state = StaffState(c.last ? 2 : 1);
    PlaceAll(state, c.objects);
    const unsigned count = 1 + static_cast<unsigned>(c.objects.size());
    JustifyStaff(state.draft, c.last, 2, count);
    ShortenStaff(state.draft, c.last, count);
    for (unsigned k = 2; k <= count; ++k) {
      const Placed& p = c.objects[k - 2];
      EXPECT_EQ(ObjectX(state.draft, k), p.moved_x) << k;
      if (p.object_kind == kind::kLine) {
        EXPECT_EQ(FieldsAt<NwLine>(state.draft, k)->dx, p.moved_length) << k;
        EXPECT_EQ(FieldsAt<NwLine>(state.draft, k)->dy, -10) << k;
      }
    }
    EXPECT_EQ(ObjectX(state.draft, 1), 40);
    EXPECT_EQ(state.draft.end_x, c.end_x);
  }
}

// Only a single bar line moves on from the edge to 958.
TEST(JustifyStaff, FinalBarLines) {
  struct Case {
    const char* bar;
    std::uint16_t x;
  };
  const Case cases[] = {{"|", 958}, {"||", 955}, {":|", 955}, {"|]", 955}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bar);
    const NwFile file = ConvertToFile("L:1/8", std::string("GA|Bc") + c.bar + "\nB|");
    const NwStaff& first = file.staves[0];
    EXPECT_EQ(first.object(2)->x, 70);
    EXPECT_EQ(first.object(7)->kind(), kind::kBarLine);
    EXPECT_EQ(first.object(7)->x, c.x);
    EXPECT_EQ(first.end_x, 960);
    // The short last staff keeps its bar line and ends just after it.
    const NwStaff& last = file.staves[1];
    EXPECT_EQ(last.object(3)->x, 99);
    EXPECT_EQ(last.end_x, 101);
  }
}

// An annotation that starts left of the page edge is the staff's first music
// object: it stays there and the music is stretched from it.
// An annotation moves with the music, and its pieces stay together; one that
// would start left of the page starts at its edge.
TEST(JustifyStaff, AnnotationLeftOfThePageEdge) {
  const NwFile file = ConvertToFile("L:1/8", "\"" + std::string(30, 'a') + "\"GA|Bc|\nB|");
  const NwStaff& staff = file.staves[0];
  EXPECT_EQ(staff.object(2)->x, 0);
  EXPECT_EQ(staff.object(3)->x, 72);
  EXPECT_EQ(staff.object(4)->x, 144);
  EXPECT_EQ(staff.object(5)->x, 369);
  EXPECT_EQ(staff.object(10)->x, 958);
}

// Justification spreads the space between notes, rests and bar lines; grace
// notes keep their narrow step before the note they ornament.
TEST(JustifyStaff, GraceNotesStayWithTheirNote) {
  struct Case {
    const char* line;
    std::vector<int> before_note;  // x of each grace note minus that of the note after it
  };
  const Case cases[] = {
      {"{gag}A2 {g}B2 {ga}c2 d2|e2 f2 g2 a2|", {-45, -30, -15, -15, -30, -15}},
      {"A2 {^g}B2 c2 d2|e2 f2 g2 a2|", {-15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const NwFile file = ConvertToFile("L:1/8\nK:C", std::string(c.line) + "\nabc|");
    const NwStaff& staff = file.staves[0];
    std::vector<int> graces;
    std::vector<int> distances;
    for (const testing::RecordView& o : testing::Records(staff)) {
      if (o.is_grace_note()) graces.push_back(o.signed_x());
      if (o.is_note_head() && !o.is_grace_note()) {
        for (int g : graces) distances.push_back(g - o.signed_x());
        graces.clear();
      }
    }
    EXPECT_EQ(distances, c.before_note);
    EXPECT_EQ(staff.objects.back().x, 958);  // the staff is stretched all the same
  }
  // The notes share the line's space evenly, as if the graces took no more room
  // than their step: A to B (34 scanned, a grace in between) and B to c (34).
  const NwFile file = ConvertToFile("L:1/8\nK:C", "A2 {g}B2 c2 d2|e2 f2 g2 a2|\nabc|");
  std::vector<int> notes;
  for (const testing::RecordView& o : testing::Records(file.staves[0])) {
    if (o.is_note_head() && !o.is_grace_note()) notes.push_back(o.signed_x());
  }
  ASSERT_GE(notes.size(), 3u);
  EXPECT_EQ((notes[1] - notes[0]) - (notes[2] - notes[1]), 15);
}

}  // namespace
}  // namespace stavix

namespace stavix {
namespace {

// A mark drawn over a note keeps its shape and its place to the note when the
// staff is stretched: the fermata's arc, the mordent's strokes, the accent.
TEST(JustifyStaff, MarksKeepTheirPlaceToTheirNote) {
  const char* music = "HA B MA B|LA2 !breath!B2|";
  const NwFile natural = ConvertToFile("L:1/8\nK:C", std::string(music) + "]");  // one staff, the last: short
  const NwFile stretched = ConvertToFile("L:1/8\nK:C", std::string(music) + "\nc|");
  const NwStaff& before = natural.staves[0];
  const NwStaff& after = stretched.staves[0];
  ASSERT_GT(after.objects.size(), 20u);
  int note_before = 0;
  int note_after = 0;
  bool stretches = false;
  for (std::size_t k = 1; k < before.objects.size() && k < after.objects.size(); ++k) {
    const NwObject& b = before.objects[k];
    const NwObject& a = after.objects[k];
    ASSERT_EQ(a.kind(), b.kind()) << k;
    if (b.IsNoteHead()) {
      note_before = b.signed_x();
      note_after = a.signed_x();
      stretches = stretches || note_after > note_before;
      continue;
    }
    if (b.As<NwBarLine>() != nullptr) continue;
    EXPECT_EQ(a.signed_x() - note_after, b.signed_x() - note_before) << k;
    EXPECT_EQ(a.y, b.y) << k;
    if (const NwLine* line = b.As<NwLine>()) {
      EXPECT_EQ(a.As<NwLine>()->dx, line->dx) << k;
    }
  }
  EXPECT_TRUE(stretches);
}

}  // namespace
}  // namespace stavix
