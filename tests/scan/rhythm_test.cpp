// The time a tune writes, as the staff shows it: lengths no single note shows
// as tied notes split where the meter's beats fall, broken rhythm on notes of
// any length and with blanks around its mark, and invisible rests.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "inspect/nw_dump.h"
#include "support/conversion.h"
#include "support/record_view.h"
#include "support/staff_summary.h"

namespace stavix {
namespace {

using testing::ConvertToFile;
using testing::StaffSummary;

struct Case {
  const char* header;  // the header's fields, K:C added
  const char* music;
  const char* staff;  // the first staff, as StaffSummary gives it
};

void ExpectStaves(std::span<const Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.header) + c.music);
    const NwFile file = ConvertToFile(std::string(c.header) + "K:C", c.music);
    ASSERT_FALSE(file.staves.empty());
    EXPECT_EQ(StaffSummary(file.staves[0]), c.staff);
  }
}

TEST(Rhythm, LengthsNoSingleNoteShowsAreTiedNotesSplitOnTheBeat) {
  const Case cases[] = {
      // 6/8: a dotted quarter tied to a quarter, the tie after the first.
      {"M:6/8\nL:1/8\n", "A5 B|", "A:3. A~A A:3 B:4 |"},
      {"M:6/8\nL:1/8\n", "B A5|", "B:4 A:3 A~A A:3. |"},
      {"M:6/8\nL:1/8\n", "e9|", "e:2. e~e e:3. |"},
      {"M:6/8\nL:1/8\n", "e11|", "e:2. e~e e:3. e~e e:3 |"},
      // 4/4 and no meter: beats of a quarter; cut time: of a half.
      {"M:4/4\nL:1/8\n", "A5 B|", "A:2 A~A A:4 B:4 |"},
      {"M:4/4\nL:1/8\n", "B A5 B|", "B:4 A:4 A~A A:2 B:4 |"},
      {"L:1/8\n", "A5 B|", "A:2 A~A A:4 B:4 |"},
      {"M:none\nL:1/8\n", "B A5|", "B:4 A:4 A~A A:2 |"},
      {"M:C|\nL:1/8\n", "B2 A5 B|", "B:3 A:3 A~A A:3. B:4 |"},
      {"M:3/4\nL:1/16\n", "A5B c4 d4|", "A:3 A~A A:5 B:5 c:3 d:3 |"},
      {"M:4/4\nL:1/16\n", "A13 B3|", "A:2. A~A A:5 B:4. |"},
      // Double dots where one note shows the whole length: 7 units.
      {"M:4/4\nL:1/8\n", "c7 d|", "c:2.. d:4 |"},
      {"M:4/4\nL:1/16\n", "A15 B|", "A:2. A~A A:4. B:5 |"},
      // A meter changed within the line gives its beats from there on.
      {"M:6/8\nL:1/8\n", "A2 [M:4/4] A5 B|", "A:3 M:4/4 A:2 A~A A:4 B:4 |"},
      // Each bar counts from its bar line, shown or not.
      {"M:6/8\nL:1/8\n", "B|A5 B|", "B:4 | A:3. A~A A:3 B:4 |"},
      {"M:6/8\nL:1/8\n", "B [|] A5 B|", "B:4 A:3. A~A A:3 B:4 |"},
      // Longer than a double whole note.
      {"M:4/4\nL:1/4\n", "c16|", "c:0. c~c c:1 |"},
  };
  ExpectStaves(cases);
}

TEST(Rhythm, TiedNotesOfChordsRestsAndMarks) {
  const Case cases[] = {
      // Every note of a chord is tied to its own again.
      {"M:6/8\nL:1/8\n", "[CEG]5 F|", "C:3.&E:3.&G:3. C~C E~E G~G C:3&E:3&G:3 F:4 |"},
      // Rests are not tied: two rests.
      {"M:6/8\nL:1/8\n", "z5 c|", "z:3. z:3 c:4 |"},
      // Only the first of the tied notes shows the accidental; the bar's accidental holds.
      {"M:6/8\nL:1/8\n", "^c5 c|", "^c:3. c~c c:3 c:4 |"},
      {"M:6/8\nL:1/8\n", "_B5 =B|", "_B:3. B~B B:3 =B:4 |"},
      {"M:6/8\nL:1/8\n", "[^CE]5 F|", "^C:3.&E:3. C~C E~E C:3&E:3 F:4 |"},
      // A tie written after the note goes from the last of its tied notes.
      {"M:6/8\nL:1/8\n", "A5-A|", "A:3. A~A A:3 A~A A:4 |"},
      {"M:6/8\nL:1/8\n", "[CE]5-[CE]|", "C:3.&E:3. C~C E~E C:3&E:3 C~C E~E C:3&E:4 |"},
      {"M:6/8\nL:1/8\n", "[A-c]5 [Ac]|", "A:3.&c:3. A~A c~c A:3&c:3 A~A A:4&c:3 |"},
      // A slur from the first of the tied notes, or to the last.
      {"M:6/8\nL:1/8\n", "(A5 B)|", "A:3. A~A A:3 B:4 A~B |"},
      {"M:6/8\nL:1/8\n", "(B A5)|", "B:4 A:3 A~A A:3. B~A |"},
      // In a tuplet the longest value first; its mark stands over the tied notes too.
      {"M:6/8\nL:1/8\n", "(3A5Bc|", "(3 A:2 A~A A:4 B:4 c:4 |"},
      // A grace note before the note stays before its first tied note.
      {"M:6/8\nL:1/8\n", "{g}A5 B|", "{g} A:3. A~A A:3 B:4 |"},
  };
  ExpectStaves(cases);
}

TEST(Rhythm, BrokenRhythmMultipliesEachNotesOwnLength) {
  const Case cases[] = {
      // 9/16 + 1/16: a dotted quarter tied to a dotted eighth in 6/8.
      {"M:6/8\nL:1/8\n", "A3>B|", "A:3. A~A A:4. B:5 |"},
      {"M:6/8\nL:1/8\n", "c3<d|", "c:4. d:4. |"},
      {"M:6/8\nL:1/8\n", "A>B3|", "A:4. B:4. |"},
      {"M:4/4\nL:1/8\n", "A2>>B|", "A:3.. B:6 |"},
      {"M:4/4\nL:1/8\n", "A3<<B|", "A:5. B:4.. |"},
      {"M:4/4\nL:1/8\n", "A5>B|", "A:2. A~A A:4. B:5 |"},
      {"M:6/8\nL:1/8\n", "[CE]3>[DF]|", "C:3.&E:3. C~C E~E C:3.&E:4. D:3&F:5 |"},
      // Blanks around the mark, as hymns write it.
      {"M:6/8\nL:1/8\n", "G > G D > C|", "G:4. G:5 D:4. C:5 |"},
      {"M:6/8\nL:1/8\n", "G >G D> C|", "G:4. G:5 D:4. C:5 |"},
      {"M:6/8\nL:1/8\n", "G  <<  G|", "G:6 G:4.. |"},
      // A bar line between ends it.
      {"M:6/8\nL:1/8\n", "G > | G|", "G:4. | G:4 |"},
  };
  ExpectStaves(cases);
}

TEST(Rhythm, AnInvisibleRestKeepsItsTimeAsARest) {
  const Case cases[] = {
      {"M:4/4\nL:1/8\n", "x2 cd z2 cd|", "z:3 c:4 d:4 z:3 c:4 d:4 |"},
      {"M:4/4\nL:1/8\n", "x8|", "z:1 |"},
      {"M:6/8\nL:1/8\n", "x5 c|", "z:3. z:3 c:4 |"},
      // The notes after it fall on their beats.
      {"M:6/8\nL:1/8\n", "x A5|", "z:4 A:3 A~A A:3. |"},
  };
  ExpectStaves(cases);
}

// The notes of a staff with their beam links, "name>" for a note whose beam
// goes on to the next note.
std::string Beams(const NwStaff& staff) {
  std::string beams;
  for (const testing::RecordView& o : testing::Records(staff)) {
    if (o.is_rest()) beams += "z ";
    if (!o.is_note_head() || o.is_grace_note()) continue;
    beams += NoteName(o.staff_position(), 0) + (o.next_beam() != 0 ? "> " : " ");
  }
  return beams;
}

TEST(Rhythm, TiedNotesBeamWithinTheirBeat) {
  struct Beamed {
    const char* header;
    const char* music;
    const char* beams;
  };
  const Beamed cases[] = {
      // The sixteenth after the quarter beams on to the note after it.
      {"M:2/4\nL:1/16\n", "A5B cdef|", "A A> B c> d> e> f "},
      // A tied note that ends on the beat ends its beam there.
      {"M:2/4\nL:1/16\n", "cA5 B2|", "c> A A B "},
      {"M:6/8\nL:1/16\n", "A5B c|", "A A> B c "},
      // A blank after the note ends the beam at its last tied note.
      {"M:2/4\nL:1/16\n", "A5 Bcde|", "A A B> c> d> e "},
  };
  for (const Beamed& c : cases) {
    SCOPED_TRACE(c.music);
    const NwFile file = ConvertToFile(std::string(c.header) + "K:C", c.music);
    EXPECT_EQ(Beams(file.staves[0]), c.beams);
  }
}

}  // namespace
}  // namespace stavix
