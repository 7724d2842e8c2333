/*
 * Checks that the notes read back from a page are those a player would see: pitch, length, ties,
 * tuplets, grace notes, syllables and the words after the tune. Pages come from two sources, ABC
 * tunes sent through the converter and staves put together record by record with a small builder,
 * which can show arrangements the converter does not make. Both are read into played notes and
 * formatted as one text, which is compared whole, so a change in the wording of that text touches
 * nearly all expectations. One further test changes bytes in a converted file and asks only that
 * each staff is still read.
 */
#include "inspect/nw_notes.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/page_geometry.h"
#include "nwfile/nw_reader.h"
#include "nwfile/record_layout.h"
#include "support/conversion.h"
#include "support/nw_files.h"
#include "support/record_view.h"

namespace stavix {
namespace {

// Reading and formatting are tested together: a difference in the text may come from either step.
std::string NotesOf(const NwFile& file) { return FormatPlayedNotes(ReadPlayedNotes(file)); }

// Tunes converted from ABC: the page plays what the ABC says.
TEST(PlayedNotes, ConvertedTunesPlayWhatTheAbcSays) {
  struct Case {
    const char* what;
    const char* header;
    const char* body;
    // The expected text gives a pitch as letter, accidental and octave, and a length as a fraction
    // of a whole note. A "-" after a pitch ties it to the next note, braces hold grace notes,
    // brackets hold a chord, and the sign ending a bar is its bar line.
    const char* notes;
  };
  // Some values worked out: a triplet eighth is 1/8 × 2/3 = 1/12, a duplet eighth in 6/8 is 1/8 ×
  // 3/2 = 3/16, and c>d gives 3/16 and 1/16. In "^FF f=FF|F" the sharp holds for the second F, not
  // for the f an octave higher, and ends at the natural. In a score the staves alternate by
  // system, so with two voices the first reads staves 1 and 3 and the second 2 and 4, and the text
  // lists them in that order. A silent bar in 6/8 rests 3/4.
  const Case cases[] = {
      {"the key signature holds in every octave", "L:1/8\nK:D", "FcBf|",
       "staff 1: treble clef, key 2 sharps\n  bar 1: F#4 1/8, C#5 1/8, B4 1/8, F#5 1/8 |\n"},
      {"an accidental holds for its position to the bar line", "L:1/8\nK:C", "^FF f=FF|F",
       "staff 1: treble clef, key no sharps or flats\n  bar 1: F#4 1/8, F#4 1/8, F5 1/8, F4 1/8, F4 1/8 |\n"
       "  bar 2: F4 1/8\n"},
      {"flats, naturals and double accidentals", "L:1/8\nK:F", "B_B=B ^^c__d|",
       "staff 1: treble clef, key 1 flat\n  bar 1: Bb4 1/8, Bb4 1/8, B4 1/8, C##5 1/8, Dbb5 1/8 |\n"},
      {"lengths, dots and broken rhythm", "L:1/8\nK:C", "c3/2 c/ c>d c4 c8 c16|",
       "staff 1: treble clef, key no sharps or flats\n"
       "  bar 1: C5 3/16, C5 1/16, C5 3/16, D5 1/16, C5 1/2, C5 1, C5 2 |\n"},
      {"a score reads voice by voice, each voice's staff of every system in turn, its ties across them",
       "L:1/4\nM:2/4\nK:C", "V:1\nc d|e2-|\nV:2\nC2|E2|\nV:1\ne f|\nV:2\nF2|",
       "staff 1: treble clef, key no sharps or flats, time 2/4\n  bar 1: C5 1/4, D5 1/4 |\n  bar 2: E5- 1/2 |\n"
       "staff 3: treble clef, key no sharps or flats\n  bar 1: E5 1/4, F5 1/4 |\n"
       "staff 2: treble clef, key no sharps or flats, time 2/4\n  bar 1: C4 1/2 |\n  bar 2: E4 1/2 |\n"
       "staff 4: treble clef, key no sharps or flats\n  bar 1: F4 1/2 |\n"},
      {"a voice silent on a line rests a whole bar of its meter for each bar", "L:1/8\nM:6/8\nK:C",
       "V:1\nc3 d3|e6|\nV:1\nf6|\nV:2\nF6|",
       "staff 1: treble clef, key no sharps or flats, time 6/8\n  bar 1: C5 3/8, D5 3/8 |\n  bar 2: E5 3/4 |\n"
       "staff 3: treble clef, key no sharps or flats\n  bar 1: F5 3/4 |\n"
       "staff 2: treble clef, key no sharps or flats, time 6/8\n  bar 1: z 3/4 |\n  bar 2: z 3/4 |\n"
       "staff 4: treble clef, key no sharps or flats\n  bar 1: F4 3/4 |\n"},
      {"rests", "L:1/4\nK:C", "z2 z/ z|",
       "staff 1: treble clef, key no sharps or flats\n  bar 1: z 1/2, z 1/8, z 1/4 |\n"},
      {"a tie joins two notes of one pitch, also across a bar line", "L:1/8\nK:C", "c2-c2 ^c2-|c2 c|",
       "staff 1: treble clef, key no sharps or flats\n  bar 1: C5- 1/4, C5 1/4, C#5- 1/4 |\n"
       "  bar 2: C#5 1/4, C5 1/8 |\n"},
      {"a slur between two pitches is no tie", "L:1/8\nK:C", "(cd) c-d|",
       "staff 1: treble clef, key no sharps or flats\n  bar 1: C5 1/8, D5 1/8, C5 1/8, D5 1/8 |\n"},
      {"a slur over one pitch looks like a tie, and reads as one", "L:1/8\nK:C", "(cc)|",
       "staff 1: treble clef, key no sharps or flats\n  bar 1: C5- 1/8, C5 1/8 |\n"},
      {"a triplet plays three in the time of two", "L:1/8\nK:C", "(3cde f|",
       "staff 1: treble clef, key no sharps or flats\n  bar 1: C5 1/12, D5 1/12, E5 1/12, F5 1/8 |\n"},
      {"a duplet in 6/8 plays two in the time of three", "M:6/8\nL:1/8\nK:C", "(2cd e|",
       "staff 1: treble clef, key no sharps or flats, time 6/8\n  bar 1: C5 3/16, D5 3/16, E5 1/8 |\n"},
      {"time numbers of two digits", "M:12/8\nL:1/8\nK:C", "(2cd e|",
       "staff 1: treble clef, key no sharps or flats, time 12/8\n  bar 1: C5 3/16, D5 3/16, E5 1/8 |\n"},
      {"a sixteen is one glyph", "M:3/16\nL:1/16\nK:C", "cde|",
       "staff 1: treble clef, key no sharps or flats, time 3/16\n  bar 1: C5 1/16, D5 1/16, E5 1/16 |\n"},
      {"a chord's accidentals in columns left of it", "L:1/8\nK:C", "[^F^A^c]2 [=F=A=c=e]|",
       "staff 1: treble clef, key no sharps or flats\n  bar 1: [F#4 A#4 C#5] 1/4, [F4 A4 C5 E5] 1/8 |\n"},
      {"chords, lowest note first, with the length their stem shows", "L:1/8\nK:G", "[C2E2G2] [gec] [FA]|",
       "staff 1: treble clef, key 1 sharp\n  bar 1: [C4 E4 G4] 1/4, [C5 E5 G5] 1/8, [F#4 A4] 1/8 |\n"},
      {"grace notes go with the note after them", "L:1/8\nK:D", "{gf}A {^g}a|",
       "staff 1: treble clef, key 2 sharps\n  bar 1: {G5 F#5} A4 1/8, {G#5} A5 1/8 |\n"},
      {"bar lines of every style", "L:1/4\nK:C", "|:c:|d||e::f|]",
       "staff 1: treble clef, key no sharps or flats\n  |:\n  bar 1: C5 1/4 :|\n  bar 2: D5 1/4 ||\n"
       "  bar 3: E5 1/4 ::\n  bar 4: F5 1/4 |]\n"},
      {"a tie at a staff's end goes on into the next staff, with its accidental", "L:1/8\nK:C", "^c4-|\nc4 c|",
       "staff 1: treble clef, key no sharps or flats\n  bar 1: C#5- 1/2 |\nstaff 2: treble clef, key no sharps or "
       "flats\n"
       "  bar 1: C#5 1/2, C5 1/8 |\n"},
      {"a bar that goes on over a line break keeps its accidental, drawn again on the next staff", "L:1/8\nK:C",
       "^c\nc|",
       "staff 1: treble clef, key no sharps or flats\n  bar 1: C#5 1/8\nstaff 2: treble clef, key no sharps or flats\n"
       "  bar 1: C#5 1/8 |\n"},
      {"a tie that nothing continues is no tie", "L:1/8\nK:C", "c4-|",
       "staff 1: treble clef, key no sharps or flats\n  bar 1: C5 1/2 |\n"},
      {"a slur over a staff's end is no tie, though the next staff starts with its note", "L:1/8\nK:C", "(G4|\nG2 A2)|",
       "staff 1: treble clef, key no sharps or flats\n  bar 1: G4 1/2 |\n"
       "staff 2: treble clef, key no sharps or flats\n  bar 1: G4 1/4, A4 1/4 |\n"},
      {"a tie and a slur over a staff's end from one note: the tie holds", "L:1/8\nK:C", "(G4-|\nG2 A2)|",
       "staff 1: treble clef, key no sharps or flats\n  bar 1: G4- 1/2 |\n"
       "staff 2: treble clef, key no sharps or flats\n  bar 1: G4 1/4, A4 1/4 |\n"},
      {"the syllables sung to each note, verse by verse, \"\" where a verse has none", "L:1/4\nK:C",
       "c [ce] d|\nw:Hap-py \"day\"\nw:* * night",
       "staff 1: treble clef, key no sharps or flats\n"
       "  bar 1: C5 1/4 \"Hap-\", [C5 E5] 1/4 \"py\", D5 1/4 \"\\\"day\\\"\" \"night\" |\n"},
      {"a fermata's arc over two notes of one pitch is no tie, nor are marks words", "L:1/4\nK:C",
       "HA A !breath!LA !turn!MA|",
       "staff 1: treble clef, key no sharps or flats\n  bar 1: A4 1/4, A4 1/4, A4 1/4, A4 1/4 |\n"},
      {"a key change to fewer accidentals: the notes after it read in the new key", "L:1/8\nK:D",
       "Fc[K:C]Fc [K:A]Gg[K:G]cG|",
       "staff 1: treble clef, key 2 sharps\n  bar 1: F#4 1/8, C#5 1/8, key no sharps or flats, F4 1/8, C5 1/8, key 3 "
       "sharps, G#4 1/8, G#5 1/8, key 1 sharp, C5 1/8, G4 1/8 |\n"},
      {"a fermata's arc over two notes of one pitch is no tie, nor are marks words", "L:1/4\nK:C",
       "HA A !breath!LA !turn!MA|",
       "staff 1: treble clef, key no sharps or flats\n  bar 1: A4 1/4, A4 1/4, A4 1/4, A4 1/4 |\n"},
      {"dynamics under the staff are no words", "L:1/4\nK:C", "!p!c !crescendo(!d e!crescendo)!|",
       "staff 1: treble clef, key no sharps or flats\n  bar 1: C5 1/4, D5 1/4, E5 1/4 |\n"},
      {"the words after the tune, an empty line kept", "L:1/4\nK:C", "c|\nW:One\nW:\nW:Two two",
       "staff 1: treble clef, key no sharps or flats\n  bar 1: C5 1/4 |\n"
       "  words: \"One\"\n  words: \"\"\n  words: \"Two two\"\n"},
  };
  for (const Case& c : cases) {
    // The converter is run afresh for each case, so no case depends on the one before it.
    EXPECT_EQ(NotesOf(testing::ConvertToFile(c.header, c.body)), c.notes) << c.what;
  }
}

// Builds the objects of one staff one by one, as a page may hold them.
class StaffOnPage {
 public:
  // The number sets the staff's place on the page, not its place in the file. Objects are given
  // page coordinates that start from this baseline, so the number has to be settled before
  // anything is added.
  explicit StaffOnPage(int number = 1) : number_(number) {
    staff_.baseline = static_cast<std::uint16_t>(baseline());
    staff_.end_x = page::kStaffEndX;
  }

  // The first staff's baseline is 75, the value some cases write out as y. It is also the height
  // of the middle line, where position 0 stands.
  int baseline() const { return StaffBaselineOf(static_cast<unsigned>(number_)); }

  // Objects are kept in the order of the calls and are not sorted by x. A record's number in the
  // staff follows from that order, which the links between curve points depend on. Returning the
  // builder lets a case write a staff as one chain of calls.
  template <typename Fields>
  StaffOnPage& Add(std::uint8_t glyph_code, int x, int y, Fields fields) {
    staff_.objects.push_back(MakeObject(x, y, glyph_code, fields));
    return *this;
  }
  // The type is an index into kClefs and is not checked. The cases use 0 to 3, which read as
  // treble, bass, alto and tenor.
  StaffOnPage& Clef(std::uint8_t type) { return Add(kClefs[type].glyph, 40, baseline(), NwClef{type}); }
  // Sharps count up and flats down: Key(2) reads as "2 sharps" and Key(-1) as "1 flat".
  StaffOnPage& Key(int sharps) {
    return Add(glyph::kPlain, 70, baseline(), NwKeySignature{static_cast<std::int8_t>(sharps)});
  }
  // The two numbers are separate records at one x, told apart by height: the lower stands 12 units
  // under the upper.
  StaffOnPage& Time(int upper, int lower) {
    Add(TimeDigitCode(static_cast<std::uint8_t>(upper)), 102, baseline(), NwTimeNumber{});
    return Add(TimeDigitCode(static_cast<std::uint8_t>(lower)), 102, baseline() + 12, NwTimeNumber{});
  }
  // The position is stored in the record and also sets y, so the two agree. Each value code halves
  // the length of the one before: 2 is a half, 3 a quarter, 4 an eighth, 5 a sixteenth. Calls with
  // the same x build a chord, as Note(100, -6, 3) and Note(100, -2, 4) do.
  StaffOnPage& Note(int x, int position, int value_code, bool stem_down = false, int dots = 0) {
    NwNote note;
    note.value_code = static_cast<std::uint8_t>(value_code);
    note.staff_position = static_cast<std::int8_t>(position);
    note.dots = static_cast<std::uint8_t>(dots);
    note.stem_down = stem_down;
    return Add(glyph::kNoteHead, x, NoteY(position), note);
  }
  // The value code has no part in the expected text, which gives grace notes a pitch but no
  // length.
  StaffOnPage& Grace(int x, int position) {
    NwNote grace;
    grace.value_code = 3;
    grace.staff_position = static_cast<std::int8_t>(position);
    grace.grace = true;
    return Add(glyph::kNoteHead, x, NoteY(position), grace);
  }
  // The value carries the meaning, 1 for sharp, 0 for natural, -1 for flat, while the glyph stays
  // that of a sharp for each of them. x and position must be those of the note head it belongs to:
  // a sharp at x 130 leaves the head at 160 unchanged.
  StaffOnPage& Accidental(int x, int position, int value, bool grace = false) {
    return Add(glyph::kSharp, x, NoteY(position),
               NwAccidental{static_cast<std::int8_t>(position), static_cast<std::int8_t>(value), grace});
  }
  StaffOnPage& Bar(int x) { return Add(glyph::kBarLine, x, baseline(), NwBarLine{}); }
  // y is a page coordinate, not a distance from the baseline, so a case has to reckon with the
  // staff's number: 99 is 24 units under the first staff's baseline.
  StaffOnPage& Text(int x, int y, std::uint8_t style, char character) {
    return Add(glyph::kPlain, x, y, MakeTextPiece(style, std::string(1, character)));
  }
  // A curve from the note head at (x1, position1) to the one at (x2, position2),
  // 9 units below them (above them with `above`).
  StaffOnPage& Curve(int x1, int position1, int x2, int position2, bool above = false) {
    // y grows down the page, so a curve above the heads needs a negative offset.
    const int out = above ? -9 : 9;
    // Objects are numbered from 1, and 0 in a link means that there is no further point. The
    // number is taken before the three points are added, as each Add makes the list longer. After
    // a clef and one note it is 3: point 3 links on to 4, point 4 on to 5 and back to 3, and point
    // 5 back to 4.
    const auto first = static_cast<ObjectIndex>(staff_.objects.size() + 1);
    const int y1 = NoteY(position1) + out;
    const int y3 = NoteY(position2) + out;
    Add(glyph::kPlain, x1, y1, NwCurvePoint{static_cast<ObjectIndex>(first + 1), 0, 0, 0});
    // The middle point lies the offset further out than the ends, which gives the curve its bow.
    // Between two heads at position 1 on the first staff, at y 72, the ends are at 81 and the
    // middle at 90.
    Add(glyph::kPlain, (x1 + x2) / 2, (y1 + y3) / 2 + out,
        NwCurvePoint{static_cast<ObjectIndex>(first + 2), first, 0, 0});
    return Add(glyph::kPlain, x2, y3, NwCurvePoint{0, static_cast<ObjectIndex>(first + 1), 0, 0});
  }

  // The staff is handed out as a copy, so the builder can go on adding without changing a page
  // already made.
  NwStaff staff() const { return staff_; }

 private:
  // A step is three units, and a higher position means a smaller y: position 4 on the first staff
  // stands at 75 - 12 = 63.
  int NoteY(int position) const { return baseline() - 3 * position; }

  int number_;
  NwStaff staff_;
};

// The staves enter the file in the order of the list, and a builder's number reaches it only
// through the coordinates. Staves of one page should therefore be numbered 1, 2, 3 in list order,
// or they would stand on top of each other or out of order.
NwFile PageOf(std::initializer_list<StaffOnPage> staves) {
  NwFile file;
  for (const StaffOnPage& s : staves) file.staves.push_back(s.staff());
  return file;
}

// The page's own rules, on objects the converter does not make today.
TEST(PlayedNotes, ReadsThePageByWhatItShows) {
  struct Case {
    const char* what;
    // The page is built within the case itself, so neither ABC nor the converter has a part in the
    // result.
    NwFile page;
    const char* notes;
  };
  // Five eighths in 6/8 take the time of three, 1/8 × 3/5 = 3/40 each; five sixteenths in 2/4 that
  // of two, 1/16 × 2/5 = 1/40. In the chord at x 100 the stem is up and the highest note is an
  // eighth, so the chord is 1/8 although its low note is a quarter. Of the staves joined by
  // curves, one curve leaves staff 1 and the slur entering staff 2 accounts for it; two leave
  // staff 3, so one remains as a tie; on staff 6 the entering curve lies above, the one leaving
  // staff 5 below, and the tie holds.
  const Case cases[] = {
      {"the middle line of each clef: B4, D3, C4, A3",
       PageOf({StaffOnPage(1).Clef(0).Note(100, 0, 3).Note(130, -6, 3),
               StaffOnPage(2).Clef(1).Note(100, 0, 3).Note(130, 6, 3), StaffOnPage(3).Clef(2).Note(100, 0, 3),
               StaffOnPage(4).Clef(3).Note(100, 0, 3)}),
       "staff 1: treble clef, no key signature\n  bar 1: B4 1/4, C4 1/4\n"
       "staff 2: bass clef, no key signature\n  bar 1: D3 1/4, C4 1/4\n"
       "staff 3: alto clef, no key signature\n  bar 1: C4 1/4\nstaff 4: tenor clef, no key signature\n  bar 1: A3 "
       "1/4\n"},
      {"a chord is as long as the note at its stem's end: the highest with the stem up, the lowest with it down",
       PageOf({StaffOnPage()
                   .Clef(0)
                   .Note(100, -6, 3)
                   .Note(100, -2, 4)
                   .Note(130, 1, 4, true)
                   .Note(130, 3, 3, true)
                   .Note(160, -6, 2, false, 1)
                   .Note(160, -4, 2)}),
       "staff 1: treble clef, no key signature\n  bar 1: [C4 G4] 1/8, [C5 E5] 1/8, [C4 E4] 1/2\n"},
      {"an accidental belongs to the note head at its place, and a later key signature changes the key",
       PageOf({StaffOnPage()
                   .Clef(0)
                   .Key(-1)
                   .Note(100, 0, 3)
                   .Accidental(130, 0, 1)
                   .Note(160, 0, 3)
                   .Note(190, 0, 3)
                   .Bar(220)
                   .Add(glyph::kPlain, 240, 75, NwKeySignature{2})
                   .Note(270, 1, 3)}),
       "staff 1: treble clef, key 1 flat\n  bar 1: Bb4 1/4, Bb4 1/4, Bb4 1/4 |\n  bar 2: key 2 sharps, C#5 1/4\n"},
      {"the naturals before a key signature cancel the key before it, wherever the notes after them stand",
       PageOf({StaffOnPage()
                   .Clef(0)
                   .Key(2)
                   .Note(100, 4, 3)
                   .Accidental(130, 4, 0)
                   .Accidental(137, 1, 0)
                   .Add(glyph::kPlain, 144, 75, NwKeySignature{0})
                   .Note(144, 4, 3)
                   .Accidental(144, 4, 1)
                   .Note(151, 1, 3)}),
       "staff 1: treble clef, key 2 sharps\n  bar 1: F#5 1/4, key no sharps or flats, F#5 1/4, C5 1/4\n"},
      {"a grace note's accidental is its own",
       PageOf({StaffOnPage().Clef(0).Grace(100, 4).Accidental(100, 4, -1, true).Note(120, 4, 4).Accidental(120, 4, 0)}),
       "staff 1: treble clef, no key signature\n  bar 1: {Fb5} F5 1/8\n"},
      {"a tie ends at the same head of the next note; a curve over a rest or to another chord member is none",
       PageOf({StaffOnPage()
                   .Clef(0)
                   .Note(100, 1, 3)
                   .Curve(100, 1, 130, 1)
                   .Note(130, 1, 3)
                   .Add(glyph::kRest, 160, 75, NwNote{3, 0, 0, false, 0, 0, true, false, false})
                   .Curve(130, 1, 190, 1, true)
                   .Note(190, 1, 3)
                   .Note(190, 3, 3)
                   .Curve(190, 1, 190, 3)}),
       "staff 1: treble clef, no key signature\n  bar 1: C5- 1/4, C5 1/4, z 1/4, [C5 E5] 1/4\n"},
      {"a curve off a staff's end is a tie into the next staff's same note, unless a slur comes in there before "
       "that note and goes on past it",
       PageOf({StaffOnPage(1).Clef(0).Note(100, -2, 2).Bar(200).Curve(100, -2, 200, 0),
               StaffOnPage(2).Clef(0).Note(100, -2, 3).Note(130, -1, 3).Curve(80, -1, 130, -1).Bar(160),
               StaffOnPage(3).Clef(0).Note(100, -2, 2).Bar(200).Curve(100, -2, 200, 0).Curve(100, -2, 200, 0),
               StaffOnPage(4).Clef(0).Note(100, -2, 3).Note(130, -1, 3).Curve(80, -1, 130, -1).Bar(160),
               StaffOnPage(5).Clef(0).Note(100, -2, 2).Bar(200).Curve(100, -2, 200, 0),
               StaffOnPage(6).Clef(0).Note(100, -2, 3).Note(130, -1, 3).Curve(80, -1, 130, -1, true)}),
       "staff 1: treble clef, no key signature\n  bar 1: G4 1/2 |\n"
       "staff 2: treble clef, no key signature\n  bar 1: G4 1/4, A4 1/4 |\n"
       "staff 3: treble clef, no key signature\n  bar 1: G4- 1/2 |\n"
       "staff 4: treble clef, no key signature\n  bar 1: G4 1/4, A4 1/4 |\n"
       "staff 5: treble clef, no key signature\n  bar 1: G4- 1/2 |\n"
       "staff 6: treble clef, no key signature\n  bar 1: G4 1/4, A4 1/4\n"},
      {"five in the time of three in a compound meter, of two in a simple one",
       PageOf({StaffOnPage()
                   .Clef(0)
                   .Time(6, 8)
                   .Text(160, 40, text_style::kOriginRhythm, '5')
                   .Note(100, 1, 4)
                   .Note(130, 1, 4)
                   .Note(160, 1, 4)
                   .Note(190, 1, 4)
                   .Note(220, 1, 4),
               StaffOnPage(2)
                   .Clef(0)
                   .Time(2, 4)
                   .Text(130, 130, text_style::kOriginRhythm, '5')
                   .Note(100, 1, 5)
                   .Note(115, 1, 5)
                   .Note(130, 1, 5)
                   .Note(145, 1, 5)
                   .Note(160, 1, 5)}),
       "staff 1: treble clef, no key signature, time 6/8\n  bar 1: C5 3/40, C5 3/40, C5 3/40, C5 3/40, C5 3/40\n"
       "staff 2: treble clef, no key signature, time 2/4\n  bar 1: C5 1/40, C5 1/40, C5 1/40, C5 1/40, C5 1/40\n"},
      {"a digit that does not stand over the notes after it is a text, not a tuplet mark",
       PageOf({StaffOnPage()
                   .Clef(0)
                   .Text(940, 6, text_style::kOriginRhythm, '3')
                   .Note(100, 1, 4)
                   .Note(130, 1, 4)
                   .Note(160, 1, 4)}),
       "staff 1: treble clef, no key signature\n  bar 1: C5 1/8, C5 1/8, C5 1/8\n"},
      {"a text under a note head is its syllable, one text line a verse; one under no note is none",
       PageOf({StaffOnPage()
                   .Clef(0)
                   .Note(100, 1, 3)
                   .Note(130, 1, 3)
                   .Text(101, 99, text_style::kAnnotation, 'a')
                   .Text(131, 110, text_style::kAnnotation, 'b')
                   .Text(400, 99, text_style::kAnnotation, 'c')
                   .Text(101, 40, text_style::kAnnotation, 'G')
                   .Text(40, 140, text_style::kAnnotation, 'W')}),
       "staff 1: treble clef, no key signature\n  bar 1: C5 1/4 \"a\", C5 1/4 \"\" \"b\"\n  words: \"W\"\n"},
      {"a value code the page cannot show has no length", PageOf({StaffOnPage().Clef(0).Note(100, 1, 9)}),
       "staff 1: treble clef, no key signature\n  bar 1: C5 ?\n"},
  };
  for (const Case& c : cases) {
    // The expected texts contain "no key signature" where no such record was added, which is kept
    // apart from a signature of no sharps or flats.
    EXPECT_EQ(NotesOf(c.page), c.notes) << c.what;
  }
}

TEST(PlayedNotes, ReadsAFileWhoseRecordsHoldAnyBytes) {
  // Every object in turn gets extreme index and parameter bytes; the reading
  // still gives every staff, and lengths it cannot tell read as "?".
  const MemoryRun run =
      testing::Convert(testing::Tune("M:6/8\nL:1/8\nK:D", "|:(3d^ef {g}[Ac]2- [Ac]>B z|\n(cB) =c2-|\nc6|]"));
  // The unchanged file gives the number of staves that each changed one is measured against.
  const NwFile file = testing::ReadSuccessfulRun(run);
  // The function is called with one changed file after another. The notes themselves are not
  // compared, since a changed byte may rightly change what the page shows; what counts is that the
  // reading comes to an end and leaves out no staff.
  testing::ForEachObjectWithAnyBytes(run.output, [&](const NwFile& changed, std::size_t, std::size_t, std::uint8_t) {
    EXPECT_EQ(ReadPlayedNotes(changed).size(), file.staves.size());
  });
  // Marks of tuplets of the most notes, stacked over one note, one after the
  // other: the lengths they make keep within their bounds.
  StaffOnPage stacked;
  stacked.Clef(0);
  // The marks alternate between 7 and 2, thirty of each, at the x of the one note. If each of them
  // multiplied the length, its denominator would hold 7 to the power of 30, far more than 64 bits
  // can hold.
  for (int k = 0; k < 60; ++k) stacked.Text(100, 40, text_style::kOriginRhythm, k % 2 == 0 ? '7' : '2');
  stacked.Note(100, 1, 4);
  // The length is 1/8 × 3/2 = 3/16, the same factor a single duplet has in 6/8, so the marks have
  // not piled up.
  EXPECT_EQ(NotesOf(PageOf({stacked})), "staff 1: treble clef, no key signature\n  bar 1: C5 3/16\n");
}

// The time of lengths no single note shows, of broken rhythm and of
// invisible rests, read back from the page: tied notes, rests, tuplets over
// tied notes, syllables on the first of the tied notes only.
TEST(PlayedNotes, TiedNotesRestsAndBrokenRhythmPlayTheTimeTheAbcWrites) {
  struct Case {
    const char* what;
    const char* header;
    const char* body;
    const char* notes;
  };
  // Five eighths in 6/8 are split 3/8 + 1/4, but in 4/4 as 1/2 + 1/8. A3>B lengthens three eighths
  // by half to 9/16, shown as 3/8 + 3/16, and leaves B 1/16. In (3A5Bc the A lasts 5/8 × 2/3 =
  // 5/12, shown as 1/3 + 1/12: its two heads count as one note of the triplet. A tie written in
  // the ABC is different, as in (3A-AB, where both A's are counted. An invisible rest reads back
  // like a visible one, as z.
  const Case cases[] = {
      {"a length of five units in 6/8", "M:6/8\nL:1/8\nK:C", "A5 B|e9|",
       "staff 1: treble clef, key no sharps or flats, time 6/8\n  bar 1: A4- 3/8, A4 1/4, B4 1/8 |\n"
       "  bar 2: E5- 3/4, E5 3/8 |\n"},
      {"the accidental of the first tied note sounds on", "M:6/8\nL:1/8\nK:C", "^c5 c|",
       "staff 1: treble clef, key no sharps or flats, time 6/8\n  bar 1: C#5- 3/8, C#5 1/4, C#5 1/8 |\n"},
      {"a chord", "M:6/8\nL:1/8\nK:C", "[CE]5 F|",
       "staff 1: treble clef, key no sharps or flats, time 6/8\n  bar 1: [C4- E4-] 3/8, [C4 E4] 1/4, F4 1/8 |\n"},
      {"rests and invisible rests", "M:4/4\nL:1/8\nK:C", "z5 c x2|x2 cd z2 cd|",
       "staff 1: treble clef, key no sharps or flats, time 4/4\n  bar 1: z 1/2, z 1/8, C5 1/8, z 1/4 |\n"
       "  bar 2: z 1/4, C5 1/8, D5 1/8, z 1/4, C5 1/8, D5 1/8 |\n"},
      {"broken rhythm on a dotted note, and with blanks", "M:6/8\nL:1/8\nK:C", "A3>B c3<d|G > G D > C|",
       "staff 1: treble clef, key no sharps or flats, time 6/8\n"
       "  bar 1: A4- 3/8, A4 3/16, B4 1/16, C5 3/16, D5 3/16 |\n"
       "  bar 2: G4 3/16, G4 1/16, D4 3/16, C4 1/16 |\n"},
      {"a tuplet over a note of tied notes", "M:6/8\nL:1/8\nK:C", "(3A5Bc d|",
       "staff 1: treble clef, key no sharps or flats, time 6/8\n"
       "  bar 1: A4- 1/3, A4 1/12, B4 1/12, C5 1/12, D5 1/8 |\n"},
      {"a tuplet ending on a note of tied notes", "M:4/4\nL:1/8\nK:C", "(3BcA5 d|",
       "staff 1: treble clef, key no sharps or flats, time 4/4\n"
       "  bar 1: B4 1/12, C5 1/12, A4- 1/3, A4 1/12, D5 1/8 |\n"},
      {"a tie within a tuplet counts its notes as ever", "M:4/4\nL:1/8\nK:C", "(3A-AB c|",
       "staff 1: treble clef, key no sharps or flats, time 4/4\n  bar 1: A4- 1/12, A4 1/12, B4 1/12, C5 1/8 |\n"},
      {"a syllable to the first tied note only", "M:6/8\nL:1/8\nK:C", "A5 B|[CE]5 F|\nw:one two three four",
       "staff 1: treble clef, key no sharps or flats, time 6/8\n"
       "  bar 1: A4- 3/8 \"one\", A4 1/4, B4 1/8 \"two\" |\n"
       "  bar 2: [C4- E4-] 3/8 \"three\", [C4 E4] 1/4, F4 1/8 \"four\" |\n"},
      {"an invisible rest takes no syllable", "M:4/4\nL:1/4\nK:C", "c x d2|\nw:one two",
       "staff 1: treble clef, key no sharps or flats, time 4/4\n"
       "  bar 1: C5 1/4 \"one\", z 1/4, D5 1/2 \"two\" |\n"},
  };
  for (const Case& c : cases) {
    // The tied heads made for one written length appear as separate notes in the text, so these
    // cases also pin where a length is split.
    EXPECT_EQ(NotesOf(testing::ConvertToFile(c.header, c.body)), c.notes) << c.what;
  }
}

TEST(PlayedNotes, PitchNamesAndLengths) {
  // The first number counts scale steps, seven to an octave, from C of octave 0: 28 is 4 × 7, so
  // C4. The second is the accidental in semitones.
  EXPECT_EQ(PitchName({28, 0, false}), "C4");
  // The octave goes with the letter, not with the sound: 27 is 3 × 7 + 6, the B of octave 3, and
  // stays in it although B# sounds as C4.
  EXPECT_EQ(PitchName({27, 1, false}), "B#3");
  // Below zero the octave must round down. Step -1 is the B under C0, so octave -1, where a plain
  // integer division by 7 would give 0.
  EXPECT_EQ(PitchName({-1, -2, false}), "Bbb-1");
  EXPECT_EQ(LengthText({3, 2}), "3/2");
  // A length of whole notes is written without its denominator.
  EXPECT_EQ(LengthText({2, 1}), "2");
  // A zero denominator stands for a length that could not be told, the same "?" that a note with
  // value code 9 gets above.
  EXPECT_EQ(LengthText({0, 0}), "?");
}

}  // namespace
}  // namespace stavix
