#include "scan/note_marks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "inspect/nw_dump.h"
#include "support/conversion.h"
#include "support/staff_summary.h"

namespace stavix {
namespace {

using testing::ConvertToFile;

constexpr int kBaseline = 75;  // the first staff's

// The objects after the staff's first note, rest or chord up to the next one
// (or bar line), as the page shows them: symbols by name, texts in quotes,
// strokes as "stroke dx,dy", each curve once as "arc".
std::string MarksAfterFirstNote(const NwStaff& staff) {
  std::string marks;
  const NwObject* first = nullptr;
  bool after_note = false;
  for (const NwObject& o : staff.objects) {
    if (first != nullptr && o.IsNoteHead() && o.x == first->x) continue;  // the chord's other notes
    if (o.As<NwNote>() != nullptr || o.As<NwBarLine>() != nullptr) {
      if (after_note) break;
      after_note = o.As<NwNote>() != nullptr;
      if (after_note) first = &o;
      continue;
    }
    if (!after_note) continue;
    std::string mark;
    if (o.As<NwSymbol>() != nullptr) {
      mark = o.glyph == glyph::kRoll ? "roll" : o.glyph == glyph::kUpBow ? "up-bow" : "down-bow";
    } else if (const NwText* text = o.As<NwText>()) {
      mark = "\"" + std::string(text->view()) + "\"";
    } else if (const NwLine* line = o.As<NwLine>()) {
      mark = "stroke " + std::to_string(line->dx) + "," + std::to_string(line->dy);
    } else if (const NwCurvePoint* point = o.As<NwCurvePoint>()) {
      if (point->previous != 0) continue;
      mark = "arc";
    } else if (o.As<NwAccidental>() != nullptr) {
      continue;
    } else {
      mark = "?";
    }
    marks += (marks.empty() ? "" : " ") + mark;
  }
  return marks;
}

TEST(NoteMarks, TheShorthandsAndTheirNamesAndWhatThePageShows) {
  struct Case {
    const char* music;
    const char* marks;
  };
  const Case cases[] = {
      // Glyphs of the page: the roll and the bows.
      {"~A|", "roll"},
      {"uA|", "up-bow"},
      {"!downbow!A|", "down-bow"},
      // The fermata: an arc of curve points over a dot of two crossed strokes.
      {"HA|", "arc stroke 2,0 stroke 0,2"},
      {"!fermata!A|", "arc stroke 2,0 stroke 0,2"},
      {"+fermata+A|", "arc stroke 2,0 stroke 0,2"},
      // The accent is the sign '>' over the note.
      {"LA|", "\">\""},
      {"!accent!A|", "\">\""},
      {"!>!A|", "\">\""},
      {"!emphasis!A|", "\">\""},
      // Mordents: a zigzag of strokes; the lower one crossed by a stroke down its middle.
      {"PA|", "stroke 3,-4 stroke 3,4 stroke 3,-4 stroke 3,4"},
      {"!uppermordent!A|", "stroke 3,-4 stroke 3,4 stroke 3,-4 stroke 3,4"},
      {"!pralltriller!A|", "stroke 3,-4 stroke 3,4 stroke 3,-4 stroke 3,4"},
      {"MA|", "stroke 3,-4 stroke 3,4 stroke 3,-4 stroke 3,4 stroke 0,-6"},
      {"!lowermordent!A|", "stroke 3,-4 stroke 3,4 stroke 3,-4 stroke 3,4 stroke 0,-6"},
      {"!mordent!A|", "stroke 3,-4 stroke 3,4 stroke 3,-4 stroke 3,4 stroke 0,-6"},
      // The tenuto is a stroke as wide as the head; the turn is '~', the breath ','.
      {"!tenuto!A|", "stroke 8,0"},
      {"!turn!A|", "\"~\""},
      {"!breath!A|", "\",\""},
      // Each mark once, however often it is written; several stack.
      {"HHA|", "arc stroke 2,0 stroke 0,2"},
      {"~HA|", "roll arc stroke 2,0 stroke 0,2"},
      {"L!tenuto!A|", "stroke 8,0 \">\""},
      // Over a rest too.
      {"Hz|", "arc stroke 2,0 stroke 0,2"},
      // Marks read over still reach no note.
      {"!invertedfermata!A|", ""},
      {"!wedge!A|", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.music);
    const NwFile file = ConvertToFile("L:1/4\nK:C", c.music);
    ASSERT_EQ(file.staves.size(), 1u);
    EXPECT_EQ(MarksAfterFirstNote(file.staves[0]), c.marks);
  }
}

TEST(NoteMarks, SegnoAndCodaAreWordsAboveTheStaff) {
  struct Case {
    const char* music;
    const char* staff;
  };
  const Case cases[] = {
      {"SA|", "\"Segno\" A:3 |"},
      {"!segno!A|", "\"Segno\" A:3 |"},
      {"OA|", "\"Coda\" A:3 |"},
      {"!coda!A|", "\"Coda\" A:3 |"},
      // At the start of a line S is the segno and the bars after it are the staff's.
      {"S|:c BAG | F4 :|", "\"Segno\" |: c:3 B:3 A:3 G:3 | F:1 :|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.music);
    const NwFile file = ConvertToFile("L:1/4\nK:C", c.music);
    ASSERT_EQ(file.staves.size(), 1u);
    EXPECT_EQ(testing::StaffSummary(file.staves[0]), c.staff);
  }
}

// The objects of the marks after the first note, with the note.
struct MarkedStaff {
  const NwObject* note = nullptr;
  std::vector<const NwObject*> marks;
};

MarkedStaff FirstNoteAndMarks(const NwStaff& staff) {
  MarkedStaff marked;
  for (const NwObject& o : staff.objects) {
    if (marked.note != nullptr && o.IsNoteHead() && o.x == marked.note->x) continue;  // the chord's other notes
    if (o.As<NwNote>() != nullptr || o.As<NwBarLine>() != nullptr) {
      if (marked.note != nullptr) break;
      if (o.As<NwNote>() != nullptr) marked.note = &o;
      continue;
    }
    if (marked.note != nullptr && o.As<NwAccidental>() == nullptr) marked.marks.push_back(&o);
  }
  return marked;
}

TEST(NoteMarks, OverTheStaffOrOverANoteThatStandsHigher) {
  struct Case {
    const char* music;
    int foot;  // where the lowest mark stands on the page: the y of the fermata's ends
  };
  const Case cases[] = {
      // Within the staff and below it: over the top line (a symbol's place, 15 above the baseline).
      {"HC|", kBaseline - 15 - 7},
      {"HA|", kBaseline - 15 - 7},
      {"Hf|", kBaseline - 15 - 7},
      // A note higher than that carries the marks on its head.
      {"Hc'|", kBaseline - 3 * 8 - 7},
      {"Ha'|", kBaseline - 3 * 13 - 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.music);
    const NwFile file = ConvertToFile("L:1/4\nK:C", c.music);
    const MarkedStaff marked = FirstNoteAndMarks(file.staves[0]);
    ASSERT_EQ(marked.marks.size(), 5u);
    EXPECT_EQ(marked.marks[0]->signed_y(), c.foot);
    EXPECT_EQ(marked.marks[2]->signed_y(), c.foot);
    EXPECT_LT(marked.marks[1]->signed_y(), c.foot);  // the arc's top
    // The arc is centred on the head: its points stand where heads do.
    EXPECT_EQ(marked.marks[0]->x + 5, marked.note->x);
    EXPECT_EQ(marked.marks[1]->x, marked.note->x);
    EXPECT_EQ(marked.marks[2]->x - 5, marked.note->x);
  }
}

TEST(NoteMarks, EachMarkStandsAboveTheOneBefore) {
  // From the note outwards: roll, tenuto, accent, mordent, turn, fermata.
  const NwFile file = ConvertToFile("L:1/4\nK:C", "~H!turn!M!tenuto!LA|");
  const MarkedStaff marked = FirstNoteAndMarks(file.staves[0]);
  ASSERT_EQ(marked.marks.size(), 1u + 1 + 1 + 5 + 1 + 5);
  std::vector<int> tops;
  auto top_of = [](const std::vector<const NwObject*>& objects) {
    int top = objects.front()->signed_y();
    for (const NwObject* o : objects) {
      const NwLine* line = o->As<NwLine>();
      top = std::min(top, o->signed_y() + (line != nullptr ? std::min<int>(0, line->dy) : 0));
    }
    return top;
  };
  const auto& m = marked.marks;
  EXPECT_EQ(m[0]->As<NwSymbol>() != nullptr, true);
  const int tenuto = top_of({m[1]});
  const int accent = m[2]->signed_y();
  const int mordent = top_of({m[3], m[4], m[5], m[6], m[7]});
  const int turn = m[8]->signed_y();
  const int fermata = top_of({m[9], m[10], m[11]});
  EXPECT_LT(tenuto, m[0]->signed_y() - 7);  // above the roll's glyph
  EXPECT_LT(accent, tenuto);
  EXPECT_LT(mordent, accent);
  EXPECT_LT(turn, mordent);
  EXPECT_LT(fermata, turn);
}

TEST(NoteMarks, TheBreathStandsAfterItsNote) {
  const NwFile file = ConvertToFile("L:1/4\nK:C", "A !breath!B2 c|");
  const NwStaff& staff = file.staves[0];
  std::vector<int> note_xs;
  int breath_centre = 0;
  for (const NwObject& o : staff.objects) {
    if (o.IsNoteHead()) note_xs.push_back(o.signed_x());
    if (const NwText* text = o.As<NwText>(); text != nullptr && text->view() == ",") breath_centre = o.signed_x() + 3;
  }
  ASSERT_EQ(note_xs.size(), 3u);
  // After B's head, before c.
  EXPECT_GT(breath_centre, note_xs[1] + 8);
  EXPECT_LT(breath_centre, note_xs[2]);
}

TEST(NoteMarks, MarksBeforeAChordStandOverTheChord) {
  struct Case {
    const char* music;
    const char* marks;
  };
  const Case cases[] = {
      {"~[CE]|", "roll"},
      {"u[CEG]|", "up-bow"},
      {"H[CEG]|", "arc stroke 2,0 stroke 0,2"},
      {"!>![CE]|", "\">\""},
      {"M[CE]2|", "stroke 3,-4 stroke 3,4 stroke 3,-4 stroke 3,4 stroke 0,-6"},
      // A mark inside the chord stays the mark of its note.
      {"[~CE]|", "roll"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.music);
    const NwFile file = ConvertToFile("L:1/4\nK:C", c.music);
    EXPECT_EQ(MarksAfterFirstNote(file.staves[0]), c.marks);
  }
  // Over the chord's highest note: a fermata over C E G stands as it does over G.
  const NwFile chord = ConvertToFile("L:1/4\nK:C", "H[CEG]|");
  const NwFile note = ConvertToFile("L:1/4\nK:C", "HG|");
  const std::vector<const NwObject*> over_chord = FirstNoteAndMarks(chord.staves[0]).marks;
  const std::vector<const NwObject*> over_note = FirstNoteAndMarks(note.staves[0]).marks;
  ASSERT_EQ(over_chord.size(), over_note.size());
  for (std::size_t k = 0; k < over_chord.size(); ++k) EXPECT_EQ(over_chord[k]->y, over_note[k]->y) << k;
}

TEST(NoteMarks, AStaccatoChordShowsOneDotAcrossFromItsStem) {
  struct Case {
    const char* music;
    const char* staccato;  // the note of the chord that carries the dot
  };
  const Case cases[] = {
      {".[CE]|", "C"},            // stem up: the dot under the lowest head
      {".[ceg]|", "g"},           // stem down: over the highest
      {"[.C.E]|", "C"},           // written on each note, shown once
      {"!staccato![GBd]|", "d"},  // about the middle line the stem points down
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.music);
    const NwFile file = ConvertToFile("L:1/4\nK:C", c.music);
    std::string staccato;
    for (const NwObject& o : file.staves[0].objects) {
      if (o.IsNoteHead() && o.As<NwNote>()->staccato) staccato += NoteName(o.As<NwNote>()->staff_position, 0);
    }
    EXPECT_EQ(staccato, c.staccato);
  }
}

}  // namespace
}  // namespace stavix
