// Common ABC forms of real tunes: the staff holds what the tune writes, note
// for note (positions, values, accidentals, ties), as a musician reads it.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "inspect/nw_dump.h"
#include "support/conversion.h"
#include "support/page_fields.h"
#include "support/record_view.h"
#include "support/staff_summary.h"

namespace stavix {
namespace {

using testing::ConvertToFile;
using testing::StaffSummary;

struct Case {
  const char* header;  // the header's fields, K:C added when it has no K: line
  const char* music;
  const char* staff;  // the first staff, as StaffSummary gives it
};

void ExpectStaves(std::span<const Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.music);
    const std::string header = c.header;
    const NwFile file = ConvertToFile(header.find("K:") == std::string::npos ? header + "K:C" : header, c.music);
    ASSERT_FALSE(file.staves.empty());
    EXPECT_EQ(StaffSummary(file.staves[0]), c.staff);
  }
}

// A tune body of several lines and the staves it gives.
struct Lines {
  const char* body;
  std::vector<std::string> staves;
};

void ExpectLines(std::span<const Lines> cases) {
  for (const Lines& c : cases) {
    SCOPED_TRACE(c.body);
    const NwFile file = ConvertToFile("L:1/8\nK:C", c.body);
    ASSERT_EQ(file.staves.size(), c.staves.size());
    for (std::size_t k = 0; k < c.staves.size(); ++k) EXPECT_EQ(StaffSummary(file.staves[k]), c.staves[k]);
  }
}

TEST(WrittenMusic, EveryOctaveMarkCounts) {
  const Case cases[] = {
      {"L:1/8\n", "G, G,, C,,2 c' c'' c'''/|", "G,:4 G,,:4 C,,:3 c':4 c'':4 c''':5 |"},
      {"L:1/8\n", "^G,,-G,,|", "^G,,:4 G,,~G,, G,,:4 |"},
      // A mark after the length is no octave mark.
      {"L:1/8\n", "G2, B|", "G:3 B:4 |"},
  };
  ExpectStaves(cases);
}

TEST(WrittenMusic, DefaultUnitLengthUnderCutTime) {
  const Case cases[] = {
      {"M:C|\n", "B2 c|", "B:3 c:4 |"},  {"M:2/2\n", "B2 c|", "B:3 c:4 |"},       {"M:C\n", "B2 c|", "B:3 c:4 |"},
      {"M:2/4\n", "B2 c|", "B:4 c:5 |"}, {"M:C|\nL:1/4\n", "B2 c|", "B:2 c:3 |"},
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

TEST(WrittenMusic, ABlankAfterARestEndsTheBeam) {
  struct Beamed {
    const char* music;
    const char* beams;
  };
  const Beamed cases[] = {
      {"D2z2 F2|", "D z F "},     {"D2z2F2|", "D> z F "},      {"D2 z2F2|", "D z F "},
      {"D2z2 z2F2|", "D z z F "}, {"D2z2F2 G2|", "D> z F G "}, {"D4z2 F2|", "D z F "},
  };
  for (const Beamed& c : cases) {
    SCOPED_TRACE(c.music);
    const NwFile file = ConvertToFile("L:1/16\nK:C", c.music);
    EXPECT_EQ(Beams(file.staves[0]), c.beams);
  }
}

TEST(WrittenMusic, TiesWithBlanksBeforeTheDash) {
  const Case cases[] = {
      {"L:1/8\n", "c2-c2|", "c:3 c~c c:3 |"},
      {"L:1/8\n", "c2 -c2|", "c:3 c~c c:3 |"},
      {"L:1/8\n", "c2 - c2|", "c:3 c~c c:3 |"},
      {"L:1/8\n", "c2\t -d2|", "c:3 c~d d:3 |"},
      {"L:1/8\n", "c2 c2 -|c2|", "c:3 c:3 c~c | c:3 |"},
      {"L:1/8\n", "c2 c2|", "c:3 c:3 |"},
  };
  ExpectStaves(cases);
}

TEST(WrittenMusic, ChordLengthsAfterTheBracketAndOnTheFirstNote) {
  const Case cases[] = {
      {"L:1/8\n", "[CEG]2|", "C:3&E:3&G:3 |"},
      // In a chord of eighths or shorter only the note at the stem's end
      // carries the value; the others show as quarters with the chord's dots.
      {"L:1/8\n", "[CEG]/|", "C:3&E:3&G:5 |"},
      {"L:1/8\n", "[CEG]3/2|", "C:3.&E:3.&G:4. |"},
      {"L:1/8\n", "[C2E2G2]|", "C:3&E:3&G:3 |"},
      {"L:1/8\n", "[C2E2]2|", "C:2&E:2 |"},
      {"L:1/8\n", "[C3E2]|", "C:3.&E:3. |"},
      {"L:1/8\n", "[C2E3]2 z|", "C:2&E:2 z:4 |"},
      {"L:1/8\n", "[CE]>[DF]|", "C:3.&E:4. D:3&F:5 |"},
      {"L:1/8\n", "[CE]<D E>[DF]|", "C:3&E:5 D:4. E:4. D:3&F:5 |"},
      {"L:1/8\n", "[C2E2]-[C2E2]|", "C:3&E:3 C~C E~E C:3&E:3 |"},
      {"L:1/8\n", "[C2E2] -[C2E2]|", "C:3&E:3 C~C E~E C:3&E:3 |"},
      // A tie at the end of the line stays at its chord.
      {"L:1/8\n", "A [C2E2]-", "A:4 C:3&E:3 C~C E~E"},
      // A tie inside a chord goes to the same note of the next chord.
      {"L:1/8\n", "[f3-A3-][f2A2]|", "f:3.&A:3. f~f A~A f:3&A:3 |"},
      {"L:1/8\n", "[F3-A3][F2c2]|", "F:3.&A:3. F~F F:3&c:3 |"},
      {"L:1/8\n", "e2-[ce]|", "e:3 e~e c:4&e:3 |"},
  };
  ExpectStaves(cases);
}

TEST(WrittenMusic, OneCharacterLinesAreMusic) {
  const Lines cases[] = {
      {"ABc\n|\ndef|\n", {"A:4 B:4 c:4", "|", "d:4 e:4 f:4 |"}},
      {"ABc|\nd\n%\n%c\ne|\n\nfg|\n", {"A:4 B:4 c:4 |", "d:4", "e:4 |"}},
      {"ABc|\n|%end\nd|\n", {"A:4 B:4 c:4 |", "|", "d:4 |"}},
  };
  ExpectLines(cases);
}

TEST(WrittenMusic, TextBlocksAreText) {
  const NwFile file = ConvertToFile("L:1/8\n%%begintext\nK:D\n%%endtext\nK:C",
                                    "ABc|\n%%begintext\nA text: with words, and abc|\n\nK:G\n%%endtext\ndef|\n");
  ASSERT_EQ(file.staves.size(), 2u);
  EXPECT_EQ(StaffSummary(file.staves[0]), "A:4 B:4 c:4 |");
  EXPECT_EQ(StaffSummary(file.staves[1]), "d:4 e:4 f:4 |");
  for (const NwStaff& staff : file.staves) {
    for (const testing::RecordView& o : testing::Records(staff)) {
      if (o.kind() == kind::kKeySignature) {
        EXPECT_EQ(o.at(offset::kSharps), 0);
      }
    }
  }
}

TEST(WrittenMusic, OlderChordsBetweenPlusSigns) {
  const Case cases[] = {
      {"L:1/8\n", "+GB+|", "G:3&B:4 |"},
      {"L:1/8\n", "B/+GB++G/ B/ +e|", "B:5 G:3&B:4 G:3&B:5 e:4 |"},
      {"L:1/8\n", "+C2E2+ D|", "C:3&E:3 D:4 |"},
      {"L:1/8\n", "+=c4f4+|", "=c:2&f:2 |"},
      // A known decoration between two '+' stays a decoration (the forte shows as its text).
      {"L:1/8\n", "+f+A +fermata+B|", "\"f\" A:4 B:4 ?~? |"},  // the fermata's arc over B
      // A '+' that nothing closes is read over.
      {"L:1/8\n", "A+B|", "A:4 B:4 |"},
  };
  ExpectStaves(cases);
}

TEST(WrittenMusic, UnknownDecorationsAreNoNotes) {
  const Case cases[] = {
      {"L:1/8\n", "!beamon!A|", "A:4 |"},
      {"L:1/8\n", "!invisible!B !8va(!c !8va)!d !xyz!z|", "B:4 c:4 d:4 z:4 |"},
      // Only a word closed on its line is a decoration.
      {"L:1/8\n", "A!B|", "A:4 B:4 |"},
      {"L:1/8\n", "A!B c!d|", "A:4 B:4 c:4 d:4 |"},
  };
  ExpectStaves(cases);
}

TEST(WrittenMusic, KeysWithExplicitAccidentals) {
  struct KeyCase {
    const char* key;
    const char* music;
    const char* signature;  // the key signature the staff starts with, "none" for none
    const char* staff;
  };
  const KeyCase cases[] = {
      // The mode's signature, and the listed accidentals drawn where the notes need them:
      // at the first note of each staff position in a bar.
      {"K:D phr ^f", "FGAB cdef|F=FF f^ff|", "-2", "^F:4 G:4 A:4 B:4 c:4 d:4 e:4 ^f:4 | ^F:4 =F:4 F:4 ^f:4 ^f:4 f:4 |"},
      {"K:Dphr ^F", "F2 F2|", "-2", "^F:3 F:3 |"},
      {"K:A =g", "GgAG|G|", "3", "=G:4 =g:4 A:4 G:4 | =G:4 |"},
      {"K:D =c", "cC^c|", "2", "=c:4 =C:4 ^c:4 |"},
      {"K:C^f^c", "FCfc|", "0", "^F:4 ^C:4 ^f:4 ^c:4 |"},
      // With exp the accidentals are the whole signature, shown when it is a standard one.
      {"K:G exp ^f", "FGAB|", "1", "F:4 G:4 A:4 B:4 |"},
      {"K:D exp ^f ^c", "FcGg|", "2", "F:4 c:4 G:4 g:4 |"},
      {"K:D exp _b _e ^f", "Bcef B|", "none", "_B:4 c:4 _e:4 ^f:4 B:4 |"},
      {"K:exp ^f _b", "FB|", "none", "^F:4 _B:4 |"},
      // Chords and grace notes are notes too.
      {"K:D phr ^f", "[DF]{f}f|", "-2", "D:3&^F:4 {^f} f:4 |"},
      // A tie into the next bar: the note there is drawn as it plays.
      {"K:D phr ^f", "F2-|F2|", "-2", "^F:3 F~F | ^F:3 |"},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.key);
    const NwFile file = ConvertToFile(std::string("L:1/8\n") + c.key, c.music);
    ASSERT_FALSE(file.staves.empty());
    const NwStaff& staff = file.staves[0];
    std::string signature = "none";
    for (const testing::RecordView& o : testing::Records(staff)) {
      if (o.kind() == kind::kKeySignature) signature = std::to_string(static_cast<std::int8_t>(o.at(offset::kSharps)));
    }
    EXPECT_EQ(signature, c.signature);
    EXPECT_EQ(StaffSummary(staff), c.staff);
  }
}

TEST(WrittenMusic, BarsOverALineBreakAndInvisibleBarLines) {
  const Lines cases[] = {
      // A bar goes on over a line break: its accidentals still hold, drawn again on the new staff.
      {"A^G\nG^g|G|", {"A:4 ^G:4", "^G:4 ^g:4 | G:4 |"}},
      // Continued with a backslash, the bar goes on on the same staff.
      {"A^G\\\nAG|G|", {"A:4 ^G:4 A:4 G:4 | G:4 |"}},
      {"A^G|\nG|", {"A:4 ^G:4 |", "G:4 |"}},
      // The invisible bar line is read over; the accidentals of the bar before it end.
      {"AB[|]cd|", {"A:4 B:4 c:4 d:4 |"}},
      {"^GA[|]G^c[|]c|", {"^G:4 A:4 =G:4 ^c:4 =c:4 |"}},
  };
  ExpectLines(cases);
}

TEST(WrittenMusic, ClefsGivenInTheKeyFieldReadNotesAtTheirPitch) {
  struct ClefCase {
    const char* key;
    const char* music;
    const char* staff;
  };
  // StaffSummary names the notes as the page shows them on the staff's clef.
  const ClefCase cases[] = {
      {"K:C clef=bass", "C, D, G,, c C|", "C,:4 D,:4 G,,:4 c:4 C:4 |"},
      {"K:C bass", "C,|", "C,:4 |"},
      {"K:C bass3", "C,|", "C,:4 |"},
      {"K:C bass-8", "C,|", "C,:4 |"},
      {"K:C alto", "C D c|", "C:4 D:4 c:4 |"},
      {"K:C alto1", "C|", "C:4 |"},
      {"K:G tenor", "A, B, C|", "A,:4 B,:4 C:4 |"},
      {"K:C treble", "B|", "B:4 |"},
      // middle= names the note on the middle line: with bass and d, the older
      // two-octaves-up writing of bass parts.
      {"K:C bass middle=d", "B c d|", "B,,:4 C,:4 D,:4 |"},
      {"K:C middle=B", "B|", "B:4 |"},
  };
  for (const ClefCase& c : cases) {
    SCOPED_TRACE(c.key);
    const NwFile file = ConvertToFile(std::string("L:1/8\n") + c.key, c.music);
    EXPECT_EQ(StaffSummary(file.staves[0]), c.staff);
  }
  // The S: field keeps its own convention: B on the bass staff's second line.
  const NwFile file = ConvertToFile("L:1/8\nK:C", "B|\nS:bass\nB c d|");
  EXPECT_EQ(StaffSummary(file.staves[1]), "B,,:4 C,:4 D,:4 |");
  EXPECT_EQ(testing::FieldsOf<NwClef>(file.staves[1].objects.front()).type, clef_type::kBass);
}

TEST(WrittenMusic, TupletsOfAbc21AndTupletsThatStartWithARest) {
  const Case cases[] = {
      {"L:1/8\n", "(3GAB|", "(3 G:4 A:4 B:4 |"},
      // (p:q:r, (p::r and (p:q are one tuplet mark: no repeat sign, no notes lost.
      {"L:1/8\n", "(3::2GA B|", "(3 G:4 A:4 B:4 |"},
      {"L:1/8\n", "(3:2:3GAB|", "(3 G:4 A:4 B:4 |"},
      {"L:1/8\n", "(3:2GAB|", "(3 G:4 A:4 B:4 |"},
      {"L:1/8\n", "(5:4:5GABcd|", "(5 G:4 A:4 B:4 c:4 d:4 |"},
      // A colon that is no part of the tuplet stays a repeat sign.
      {"L:1/8\n", "(3GAB:|", "(3 G:4 A:4 B:4 :|"},
      // A rest is the group's first member, with the mark before it.
      {"L:1/8\n", "(3zcd|", "(3 z:4 c:4 d:4 |"},
      {"L:1/8\n", "(3z2c2d2 e|", "(3 z:3 c:3 d:3 e:4 |"},
  };
  ExpectStaves(cases);
}

TEST(WrittenMusic, BrokenRhythmAcrossGraceNotes) {
  const Case cases[] = {
      {"L:1/8\n", "c<e|", "c:5 e:4. |"},
      {"L:1/8\n", "c<{GdG}e|", "c:5 {G} {d} {G} e:4. |"},
      {"L:1/8\n", "c>{g}e|", "c:4. {g} e:5 |"},
      {"L:1/8\n", "c>>{g}e|", "c:4.. {g} e:6 |"},
      // Only the broken rhythm goes on past the grace notes.
      {"L:1/8\n", "^{g}c|", "{g} c:4 |"},
      {"L:1/8\n", "{g}c d|", "{g} c:4 d:4 |"},
  };
  ExpectStaves(cases);
}

TEST(WrittenMusic, KeyAndMeterChangesWithinALine) {
  const Case cases[] = {
      // The signature stands where the change is written; the notes after it
      // read in the new key (the E is E flat by the signature, no mark needed).
      {"L:1/8\n", "B[K:Bb]Be|", "B:4 K:-2 B:4 e:4 |"},
      {"L:1/8\n", "F[K:D]F|", "F:4 K:2 F:4 |"},
      {"L:1/8\n", "F[K:D phr ^f]F|", "F:4 K:-2 ^F:4 |"},
      {"L:1/8\n", "^F[K:D]F|", "^F:4 K:2 F:4 |"},
      // A change to fewer accidentals first cancels, with naturals where they
      // stood, those the new signature leaves natural; the notes after read
      // in the new key.
      {"L:1/8\nK:D\n", "F[K:none]F|", "F:4 =f =c K:0 F:4 |"},
      {"L:1/8\nK:D\n", "Fc[K:C]Fc|", "F:4 c:4 =f =c K:0 F:4 c:4 |"},
      {"L:1/8\nK:A\n", "c[K:G]c|", "c:4 =c =g K:1 c:4 |"},
      {"L:1/8\nK:G\n", "F[K:F]F|", "F:4 =f K:-1 F:4 |"},
      {"L:1/8\nK:Eb\n", "e[K:F]e|", "e:4 =e =A K:-1 e:4 |"},
      {"L:1/8\nK:D\n", "F[K:Bb]F|", "F:4 =f =c K:-2 F:4 |"},
      // Sharps to flats where a letter turns flat: the flat is enough.
      {"L:1/8\nK:F#\n", "B[K:Gb]B|", "B:4 =f K:-6 B:4 |"},
      // To more accidentals, or the same key: no naturals.
      {"L:1/8\nK:G\n", "F[K:D]F|", "F:4 K:2 F:4 |"},
      {"L:1/8\nK:D\n", "F[K:D]F|", "F:4 K:2 F:4 |"},
      {"L:1/8\n", "E2[M:3/4]E2 E2 E2|", "E:3 M:3/4 E:3 E:3 E:3 |"},
      {"L:1/8\n", "E2[M:C|]E2|", "E:3 M:C| E:3 |"},
      // The unit note length stays the header's.
      {"M:4/4\n", "E2[M:2/4]E2|", "E:3 M:2/4 E:3 |"},
  };
  ExpectStaves(cases);
}

TEST(WrittenMusic, TheChangesOfALineMoveWithItsMusic) {
  // A full staff is stretched: the key signature within it moves with the notes.
  const NwFile file = ConvertToFile("L:1/8\nK:C", "ABcd| [K:G] efga|\nB|");
  std::uint16_t d = 0, key = 0, e = 0;
  for (const testing::RecordView& o : testing::Records(file.staves[0])) {
    if (o.is_note_head() && o.staff_position() == 2) d = o.x();
    if (o.is_note_head() && o.staff_position() == 3) e = o.x();
    if (o.kind() == kind::kKeySignature && o.x() != 70) key = o.x();
  }
  EXPECT_LT(d, key);
  EXPECT_LT(key, e);
  EXPECT_GT(e, 400);
  // The next staff starts in the new key.
  for (const testing::RecordView& o : testing::Records(file.staves[1])) {
    if (o.kind() == kind::kKeySignature) {
      EXPECT_EQ(o.at(offset::kSharps), 1);
    }
  }
}

TEST(WrittenMusic, EndingsWithAnyNumber) {
  const Case cases[] = {
      {"L:1/8\n", "A|1B:|2c|", "A:4 | B:4 \"1.\" :| c:4 \"2.\" |"},
      {"L:1/8\n", "A|[1B:|[2c|", "A:4 | B:4 \"1.\" :| c:4 \"2.\" |"},
      {"L:1/8\n", "A|3B|", "A:4 | B:4 \"3.\" |"},
      {"L:1/8\n", "A|2B|", "A:4 | B:4 \"2.\" |"},
      {"L:1/8\n", "Ac:|1B|", "A:4 c:4 :| B:4 \"1.\" |"},
      {"L:1/8\n", "A|[3B|", "A:4 | B:4 \"3.\" |"},
      {"L:1/8\n", "A|[1,2 B:|[3 c|", "A:4 | B:4 \"1,2.\" :| c:4 \"3.\" |"},
      {"L:1/8\n", "A|[1-3B:|", "A:4 | B:4 \"1-3.\" :|"},
  };
  ExpectStaves(cases);
}

}  // namespace
}  // namespace stavix
