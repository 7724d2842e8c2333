/*
 * Runs short pieces of tune text through the staff scan and compares the objects, cursor and modes
 * it leaves with expected values. A test sets header fields on a ConversionState, then calls
 * PlaceStaffStart for the opening objects alone, Scan to look at the modes afterwards, or
 * ScanStaff for the object count. Objects and their side data lie in state.draft, the cursor in
 * state.scan, and the chord, grace, slur and tuplet modes in StaffScan. Objects are numbered from
 * 1, the clef first. A test that goes on to a further staff sets current_staff and calls
 * ResetDraft, which leaves the header and scan state alone.
 */
#include "scan/staff_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/staff_draft.h"
#include "support/conversion.h"
#include "support/record_view.h"

namespace stavix {
namespace {

constexpr int kBaseline = 165;  // staff 2: no title or credits at the staff start

// The expected values of one object. Position, glyph, kind and byte 8 are read from the draft's
// record; `fixed` comes from the side data kept next to it.
struct Placed {
  int x;
  int y;
  int glyph;
  int kind;
  // Its meaning goes with the kind. A key signature has its sharps as a positive number and its
  // flats as a negative one, so Bb gives -2, which an unsigned comparison would see as 254.
  int byte8;  // signed
  bool fixed;
};

// Compares objects 1 to expected.size() in order, then checks that nothing was placed after them.
// The staff number is taken from the state, so current_staff must still be that of the staff being
// checked.
void ExpectObjects(const ConversionState& state, const std::vector<Placed>& expected) {
  for (unsigned index = 1; index <= expected.size(); ++index) {
    SCOPED_TRACE("object " + std::to_string(index));
    const Placed& e = expected[index - 1];
    const Record record = testing::RecordAt(state, index).bytes;
    EXPECT_EQ(record[offset::kStaff], state.scan.current_staff);
    EXPECT_EQ(record[offset::kIndex], index);
    EXPECT_EQ(ObjectX(state.draft, index), e.x);
    EXPECT_EQ(ObjectY(state.draft, index), e.y);
    EXPECT_EQ(record[offset::kGlyph], e.glyph);
    EXPECT_EQ(record[offset::kKind], e.kind);
    EXPECT_EQ(static_cast<std::int8_t>(record[8]), e.byte8);
    // Bytes from 9 on are used by other kinds, such as the accidental's byte 9, so the opening
    // objects must leave them at zero.
    for (std::size_t at = 9; at < kRecordSize; ++at) EXPECT_EQ(record[at], 0) << "byte " << at;
    EXPECT_EQ(SideAt(state.draft, index).fixed, e.fixed ? 1 : 0);
  }
  // The clef rows below have kind 0 as well, so kind alone does not tell an empty slot from a
  // clef. The x does: 0 here, 40 for a clef.
  EXPECT_EQ(ObjectKind(state.draft, static_cast<unsigned>(expected.size()) + 1), 0);
  EXPECT_EQ(ObjectX(state.draft, static_cast<unsigned>(expected.size()) + 1), 0);
}

// Scans one line as one staff; the staff holds the modes its music left open.
StaffScan Scan(ConversionState& state, const char* line) {
  // BeginStaff has to come first, as it resets the counter and modes that ScanMusicLine goes on
  // from. The StaffScan is returned by value while the objects stay in `state`, so a caller reads
  // both.
  StaffScan staff;
  BeginStaff(state, staff);
  ScanMusicLine(state, Text(line), staff);
  return staff;
}

// The counter is the number of the next object, and BeginStaff sets it to 2 before anything is
// placed. A staff that never opened would therefore count 1 without the test of `open`.
unsigned ObjectCount(const StaffScan& staff) { return staff.open ? staff.counter - 1 : 0; }

TEST(StaffScan, PlacesClefKeyPipesMarkerAndTimeSignature) {
  // The clef is the one opening object in these rows that is not fixed.
  const Placed treble{40, kBaseline, 3, kind::kClef, 0, false};
  struct Case {
    const char* key;
    const char* meter;
    int clef_shift;
    std::vector<Placed> objects;
    // The cursor after the opening objects, where the staff's music starts.
    int x_after;
  };
  // Widths add up from x 70. A key signature takes 16 a sign but at least 32: F ends at 102, C# at
  // 70 + 112 = 182. The pipes marker adds 6 and a time signature 25, so Hp in 2/4 ends at 70 + 32
  // + 6 + 25 = 133. An empty key places no key signature, while C places one of 0 signs that still
  // takes 32. HP places neither signature nor marker, and 3/0 no time signature.
  const Case cases[] = {
      {"", "", 0, {treble}, 70},
      {"", "3/4", 0, {treble, {70, 165, 11, 2, 0, true}, {70, 177, 12, 2, 0, true}}, 95},
      {"HP", "C", 0, {treble, {70, 165, 19, 3, 0, true}}, 95},
      {"Hp",
       "2/4",
       0,
       {treble,
        {70, 165, 157, 1, 2, true},
        {102, 150, 48, 7, 5, true},
        {108, 165, 10, 2, 0, true},
        {108, 177, 12, 2, 0, true}},
       133},
      {"C", "C|", 0, {treble, {70, 165, 157, 1, 0, true}, {102, 165, 20, 3, 1, true}}, 127},
      {"F", "", 0, {treble, {70, 165, 157, 1, -1, true}}, 102},
      {"Bb",
       "6/8",
       0,
       {treble, {70, 165, 157, 1, -2, true}, {102, 165, 14, 2, 0, true}, {102, 177, 16, 2, 0, true}},
       127},
      {"C#",
       "3/16",
       0,
       {treble, {70, 165, 157, 1, 7, true}, {182, 165, 11, 2, 0, true}, {182, 177, 18, 2, 0, true}},
       207},
      {"Cbloc",
       "12/8",
       0,
       {treble,
        {70, 165, 157, 1, -12, true},
        {262, 165, 9, 2, 0, true},
        {270, 165, 10, 2, 0, true},
        {266, 177, 16, 2, 0, true}},
       295},
      {"", "3/0", 0, {treble}, 70},
      // Other clefs move the pipes marker to the g of their staff.
      {"Hp", "", -2, {{40, 165, 2, 0, 1, false}, {70, 165, 157, 1, 2, true}, {102, 156, 48, 7, 3, true}}, 108},
      {"Hp", "", -1, {{40, 165, 0, 0, 2, false}, {70, 165, 157, 1, 2, true}, {102, 153, 48, 7, 4, true}}, 108},
      {"Hp", "", 1, {{40, 165, 1, 0, 3, false}, {70, 165, 157, 1, 2, true}, {102, 147, 48, 7, 6, true}}, 108},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("K:") + c.key + " M:" + c.meter + " clef shift " + std::to_string(c.clef_shift));
    ConversionState state = testing::StaffState(2);
    state.header.key_field = c.key;
    state.header.meter_field = c.meter;
    state.scan.clef_shift = static_cast<std::int8_t>(c.clef_shift);  // as an S: field sets it
    // Type and shift describe the same clef and have to agree, so the type is derived again after
    // the shift is set by hand.
    state.scan.clef_type = ClefTypeOfShift(state.scan.clef_shift);
    // A leftover cursor value: the staff start must set its own x and not go on from here.
    state.scan.x_cursor = 500;
    // The return value is the next free number, hence one more than the objects placed.
    EXPECT_EQ(PlaceStaffStart(state), c.objects.size() + 1);
    ExpectObjects(state, c.objects);
    EXPECT_EQ(state.scan.x_cursor, c.x_after);
  }
}

// A number of two digits is drawn as its digits side by side, 8 apart; the
// other number is centred under or over it, and the music starts 8 further right.
TEST(StaffScan, TimeNumbersOfTwoDigits) {
  struct Digit {
    int x;
    int y;
    int glyph;
  };
  struct Case {
    const char* meter;
    std::vector<Digit> digits;
    int x_after;
  };
  // The wider number sets the width and the narrower is centred on it. In 12/8 the digits stand at
  // 70 and 78, the 8 at 74, and the music starts at 70 + 25 + 8 = 103. Three digits add 16: in
  // 100/4 the 4 stands at 78 and the music starts at 111. A 16 is a single glyph, so 16/16 is no
  // wider than 3/4.
  const Case cases[] = {
      {"12/8", {{70, 165, 9}, {78, 165, 10}, {74, 177, 16}}, 103},
      {"10/8", {{70, 165, 9}, {78, 165, 8}, {74, 177, 16}}, 103},
      {"13/8", {{70, 165, 9}, {78, 165, 11}, {74, 177, 16}}, 103},
      {"11/16", {{70, 165, 9}, {78, 165, 9}, {74, 177, 18}}, 103},
      {"3/16", {{70, 165, 11}, {70, 177, 18}}, 95},
      {"16/16", {{70, 165, 18}, {70, 177, 18}}, 95},
      {"3/12", {{74, 165, 11}, {70, 177, 9}, {78, 177, 10}}, 103},
      {"99/64", {{70, 165, 17}, {78, 165, 17}, {70, 177, 14}, {78, 177, 12}}, 103},
      {"100/4", {{70, 165, 9}, {78, 165, 8}, {86, 165, 8}, {78, 177, 12}}, 111},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("M:") + c.meter);
    ConversionState state = testing::StaffState(2);
    state.header.meter_field = c.meter;
    const unsigned counter = PlaceStaffStart(state);
    // The clef comes before the digits and the counter is one past the last object, which makes
    // two more than the digits.
    ASSERT_EQ(counter, c.digits.size() + 2);
    for (unsigned k = 0; k < c.digits.size(); ++k) {
      const unsigned index = k + 2;
      SCOPED_TRACE("object " + std::to_string(index));
      EXPECT_EQ(ObjectKind(state.draft, index), kind::kTimeNumber);
      EXPECT_EQ(ObjectX(state.draft, index), c.digits[k].x);
      EXPECT_EQ(ObjectY(state.draft, index), c.digits[k].y);
      EXPECT_EQ(testing::RecordAt(state, index).at(offset::kGlyph), c.digits[k].glyph);
      EXPECT_EQ(SideAt(state.draft, index).fixed, 1);
    }
    EXPECT_EQ(state.scan.x_cursor, c.x_after);
  }
}

// Placing a time signature empties the meter field, so a later staff shows none until the field is
// filled again. The three staves share one state to show this.
TEST(StaffScan, TimeSignatureOnlyUntilTheMeterFieldIsSetAgain) {
  ConversionState state = testing::StaffState(1);
  state.header.meter_field = "3/4";
  // Clef and two time numbers, then 4 as the next free number.
  EXPECT_EQ(PlaceStaffStart(state), 4u);
  EXPECT_TRUE(state.header.meter_field.empty());

  state.scan.current_staff = 2;
  ResetDraft(state.draft);
  // The clef alone is placed, and the cursor stays at 70 because no time signature adds its 25.
  EXPECT_EQ(PlaceStaffStart(state), 2u);
  EXPECT_EQ(state.scan.x_cursor, 70);

  state.scan.current_staff = 3;
  ResetDraft(state.draft);
  state.header.meter_field = "C";
  // Common time is one glyph, so one object follows the clef where 3/4 needs two.
  EXPECT_EQ(PlaceStaffStart(state), 3u);
  EXPECT_EQ(testing::RecordAt(state, 2).at(offset::kGlyph), glyph::kCommonTime);
}

TEST(StaffScan, TitleAndCreditsFollowTheTimeSignatureOnTheFirstStaffOnly) {
  for (std::uint8_t staff : {1, 2}) {
    SCOPED_TRACE("staff " + std::to_string(staff));
    ConversionState state = testing::StaffState(staff);
    state.header.title = "Kesh";
    state.header.composers[0] = "Trad";
    state.header.composer_count = 1;
    state.header.meter_field = "3/4";
    state.header.tempo_field = "1/4=96";
    const unsigned counter = PlaceStaffStart(state);
    std::vector<int> kinds;
    for (unsigned k = 1; k < counter; ++k) kinds.push_back(ObjectKind(state.draft, k));
    // Staff 1 has two more texts than staff 2, for the title and the composer. The tempo's symbol
    // and text come last on both, and its field is emptied on both.
    const std::vector<int> expected =
        staff == 1 ? std::vector<int>{kind::kClef, kind::kTimeNumber, kind::kTimeNumber, kind::kText,
                                      kind::kText, kind::kSymbol,     kind::kText}
                   : std::vector<int>{kind::kClef, kind::kTimeNumber, kind::kTimeNumber, kind::kSymbol, kind::kText};
    EXPECT_EQ(kinds, expected);
    EXPECT_TRUE(state.header.tempo_field.empty());
  }
}

TEST(StaffScan, StaffStartResetsTheModesOfTheScan) {
  ConversionState state = testing::StaffState(2);
  // Filled with values of a staff in progress, so that the checks below can tell a reset from
  // defaults left untouched.
  StaffScan staff;
  staff.modes.chord_mode = 1;
  staff.modes.grace_mode = 1;
  staff.modes.open_slur_count = 1;
  staff.modes.tuplet_pending = 1;
  staff.counter = 9;
  staff.open = true;
  BeginStaff(state, staff);
  // Number 1 is kept for the clef, which is not placed yet: `open` stays false until the music
  // needs the staff.
  EXPECT_EQ(staff.counter, 2u);
  EXPECT_FALSE(staff.open);
  EXPECT_EQ(staff.modes.chord_mode, 0);
  EXPECT_EQ(staff.modes.grace_mode, 0);
  EXPECT_EQ(staff.modes.open_slur_count, 0);
  EXPECT_EQ(staff.modes.tuplet_pending, 0);
}

// The numbers of the bar line objects among objects 1 to `count`, in staff order.
std::vector<unsigned> BarLines(const ConversionState& state, unsigned count) {
  std::vector<unsigned> bars;
  for (unsigned k = 1; k <= count; ++k) {
    if (ObjectKind(state.draft, k) == kind::kBarLine) bars.push_back(k);
  }
  return bars;
}

TEST(StaffScan, BarLinesAreFormedFromTheirNeighbours) {
  struct Case {
    const char* line;
    int style;
  };
  const Case cases[] = {
      {"c||d", bar_style::kDouble},        {"c|]", bar_style::kFinal},        {"[|c", bar_style::kDouble},
      {"c::d", bar_style::kDoubleRepeat},  {"c:|d", bar_style::kRepeatClose}, {"|:c", bar_style::kRepeatOpen},
      {"c:|:d", bar_style::kDoubleRepeat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ConversionState state = testing::StaffState(2);
    const StaffScan staff = Scan(state, c.line);
    const std::vector<unsigned> bars = BarLines(state, ObjectCount(staff));
    // The characters of a bar line join into one object; c:|:d has three of them and still makes a
    // single bar line.
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(testing::RecordAt(state, bars[0]).at(offset::kBarStyle), c.style);
    // The brackets in [| and |] belong to the bar line and must not start or end a chord.
    EXPECT_EQ(staff.modes.chord_mode, 0);
  }
}

TEST(StaffScan, BracketsOfBarLinesLeaveChordModeAlone) {
  // In |] the ']' follows a '|': it ends no chord and moves the cursor by the bar only.
  ConversionState state = testing::StaffState(2);
  const StaffScan bar = Scan(state, "[ce|]");
  // Clef, c, e and the bar line.
  EXPECT_EQ(ObjectCount(bar), 4u);
  EXPECT_EQ(bar.modes.chord_mode, 1);
  // The bar line's 24 alone. The chord is still open, so its 29 has not been added.
  EXPECT_EQ(state.scan.x_cursor, 70 + 24);
  EXPECT_EQ(testing::RecordAt(state, 4).at(offset::kBarStyle), bar_style::kFinal);

  // A closing ']' after a note moves past the chord.
  state = testing::StaffState(2);
  const StaffScan chord = Scan(state, "[ce]");
  EXPECT_EQ(ObjectCount(chord), 3u);
  EXPECT_EQ(chord.modes.chord_mode, 0);
  // Both notes stand at the same x, so the chord moves the cursor by one note's 29 when it closes.
  EXPECT_EQ(state.scan.x_cursor, 70 + 29);
  EXPECT_EQ(SideAt(state.draft, 2).chord_member, 1);
}

// A digit from 2 to 9 after the parenthesis makes a tuplet, whose mark gets an object of its own
// ahead of the notes. Otherwise the parenthesis waits in the prefix and opens a slur if it reaches
// a note.
TEST(StaffScan, OpeningParenthesisStartsATupletOrASlur) {
  for (int n = 2; n <= 9; ++n) {
    SCOPED_TRACE("(" + std::to_string(n));
    ConversionState state = testing::StaffState(2);
    const std::string line = "(" + std::to_string(n) + "abc";
    const StaffScan staff = Scan(state, line.c_str());
    EXPECT_EQ(ObjectCount(staff), 5u);  // clef, the tuplet mark's slot, three notes
    EXPECT_EQ(SideAt(state.draft, 2).fixed, 1);
    // The count goes to the first note, object 3, and nothing is pending after that. Three notes
    // are therefore enough for the check, even for (9.
    EXPECT_EQ(SideAt(state.draft, 3).tuplet_count, n);
    EXPECT_EQ(staff.modes.tuplet_pending, 0);
    EXPECT_EQ(staff.modes.open_slur_count, 0);
  }
  struct Case {
    const char* line;
    int slur_open;
    unsigned count;
  };
  // A '(' before a letter reaches that note; before 0 or 1 the digit empties the prefix.
  const Case cases[] = {{"(ab", 1, 3}, {"(^ab", 1, 4}, {"(1ab", 0, 3}, {"(0ab", 0, 3}, {"( ab", 0, 3}, {"ab", 0, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ConversionState state = testing::StaffState(2);
    const StaffScan staff = Scan(state, c.line);
    EXPECT_EQ(ObjectCount(staff), c.count);  // no slot for a tuplet mark
    EXPECT_EQ(staff.modes.tuplet_pending, 0);
    EXPECT_EQ(SideAt(state.draft, 2).tuplet_count, 0);
    EXPECT_EQ(staff.modes.open_slur_count, c.slur_open);
    if (c.slur_open) {
      EXPECT_EQ(staff.modes.open_slurs[0].start, 2u);
    }
  }
}

TEST(StaffScan, NotesRestsAndGraceNotesGoToTheNoteConversion) {
  ConversionState state = testing::StaffState(2);
  const StaffScan staff = Scan(state, "Cz{g}aZ");
  EXPECT_EQ(ObjectCount(staff), 6u);
  const bool rests[] = {false, true, false, false, true};  // objects 2 to 6
  const bool graces[] = {false, false, true, false, false};
  for (unsigned k = 2; k <= 6; ++k) {
    SCOPED_TRACE("object " + std::to_string(k));
    // Rests have the kind of a note, and their glyph tells them apart.
    EXPECT_EQ(ObjectKind(state.draft, k), kind::kNote);
    EXPECT_EQ(testing::RecordAt(state, k).at(offset::kGlyph), rests[k - 2] ? glyph::kRest : glyph::kNoteHead);
    EXPECT_EQ(testing::RecordAt(state, k).at(offset::kGraceFlag), graces[k - 2] ? 1 : 0);
  }
  EXPECT_EQ(staff.modes.grace_mode, 0);
}

// An ending starts at the last bar line before it, or where the staff's music
// starts, after its clef, key and time signatures.
TEST(StaffScan, EndingStartsAtTheLastBarLine) {
  struct Case {
    const char* line;
    const char* key;
    const char* ending;
    int start_x;
  };
  // A note moves the cursor by 29 and a bar line by 24, so in c|d|[2e the second bar line stands
  // at 70 + 29 + 24 + 29. Without a bar line the ending goes back to the start of the music, as in
  // c[2d, even though a note comes before it. Key signatures move that start: 32 for D, 48 for A.
  // A label keeps inner commas and dashes but drops a comma at its end.
  const Case cases[] = {
      {"[1c", "", "1", 70},
      {"c[2d", "", "2", 70},
      {"c|d[1e", "", "1", 70 + 29},
      {"c|d|[2e", "", "2", 70 + 29 + 24 + 29},
      {"c|d|[3e", "", "3", 70 + 29 + 24 + 29},
      {"c|[1,3 d", "", "1,3", 70 + 29},
      {"c|[1-3d", "", "1-3", 70 + 29},
      {"c|[2,d", "", "2", 70 + 29},
      {"[1c", "D", "1", 70 + 32},
      {"c[2d", "A", "2", 70 + 48},
      {"c|d[1e", "D", "1", 70 + 32 + 29},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ConversionState state = testing::StaffState(2);
    state.header.key_field = c.key;
    const StaffScan staff = Scan(state, c.line);
    EXPECT_EQ(state.scan.ending_label, c.ending);
    EXPECT_EQ(state.scan.ending_start_x, c.start_x);
    // A '[' before a digit opens an ending and must not leave a chord open.
    EXPECT_EQ(staff.modes.chord_mode, 0);
  }
}

TEST(StaffScan, PrefixCarriesAccidentalsOnlyUpToTheNote) {
  struct Case {
    const char* line;
    bool sharp;  // the note gets a sharp
  };
  // A space, digit, slash or annotation between the sharp and its note empties the prefix, while
  // '(' and '~' leave the sharp in place. An annotation ahead of the sharp does no harm.
  const Case cases[] = {
      {"^f", true},      {"^ f", false}, {"^2f", false}, {"^/f", false}, {"^\"x\"f", false},
      {"\"x\"^f", true}, {"^(f", true},  {"~^f", true},  {"^f f", true},  // the sharp goes with the first note only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ConversionState state = testing::StaffState(2);
    // ScanStaff returns the number of the last object, not the next free one, so the loop below
    // includes `count`.
    const unsigned count = ScanStaff(state, Text(c.line));
    int sharps = 0;
    for (unsigned k = 1; k <= count; ++k) {
      if (ObjectKind(state.draft, k) == kind::kAccidental) {
        ++sharps;
        EXPECT_EQ(testing::RecordAt(state, k).at(offset::kGlyph), 46);
        EXPECT_EQ(testing::RecordAt(state, k).at(9), 1);
      }
    }
    EXPECT_EQ(sharps, c.sharp ? 1 : 0);
  }
}

// Brackets are acted on inside quoted text as well as kept as its characters, so an annotation can
// open or close a chord.
TEST(StaffScan, BracketsInsideAnAnnotationChangeChordMode) {
  ConversionState state = testing::StaffState(2);
  EXPECT_EQ(Scan(state, "\"[\"c").modes.chord_mode, 1);
  EXPECT_EQ(SideAt(state.draft, 3).chord_member, 1);  // after the annotation's text piece
  // The chord is still open, so c has not moved the cursor.
  EXPECT_EQ(state.scan.x_cursor, 70);

  state = testing::StaffState(2);
  EXPECT_EQ(Scan(state, "[c\"]\"").modes.chord_mode, 0);
  // The quoted ']' closed the chord, which adds its 29.
  EXPECT_EQ(state.scan.x_cursor, 70 + 29);
  // The annotation is placed where the chord ended, and holds the bracket.
  EXPECT_EQ(ObjectKind(state.draft, 3), kind::kText);
  EXPECT_EQ(testing::RecordAt(state, 3).at(offset::kCharacterCount), 1);
  EXPECT_EQ(testing::RecordAt(state, 3).at(offset::kCharacters), ']');
}

// The text collected so far lies in state.scan, which ResetDraft does not touch, so it outlives
// the staff it was begun on.
TEST(StaffScan, AnnotationLeftOpenJoinsTheNextOne) {
  ConversionState state = testing::StaffState(1);
  ScanStaff(state, Text("c\"ab"));
  state.scan.current_staff = 2;
  ResetDraft(state.draft);
  // Clef, one joined text piece and d.
  EXPECT_EQ(ScanStaff(state, Text("\"x\"d")), 3u);
  EXPECT_EQ(ObjectKind(state.draft, 2), kind::kText);
  EXPECT_EQ(testing::RecordAt(state, 2).at(offset::kCharacterCount), 3);
  const Record piece = testing::RecordAt(state, 2).bytes;
  EXPECT_EQ(std::string(piece.begin() + offset::kCharacters, piece.begin() + offset::kCharacters + 3), "abx");
  // Emptied once the piece is placed; otherwise the next annotation would begin with abx again.
  EXPECT_TRUE(state.scan.annotation_buffer.empty());
}

// The staff's objects wait for its first note, rest or bar line; the modes,
// annotations and fields of the line before it hold for it.
TEST(StaffScan, StaffBeginsAtItsFirstNoteRestOrBarLine) {
  struct Case {
    const char* line;
    unsigned count;  // 0: the line makes no staff
  };
  // Clef, key signature and two time numbers are objects 1 to 4, so a single note, rest or bar
  // line makes 5, and an annotation before the note 6. Endings, tuplet openings, fields and
  // decorations do not open a staff by themselves.
  const Case cases[] = {
      {"1 2  3 4", 0}, {"\"G\"", 0}, {"!trill! [L:1/4]", 0}, {"\"G\" c", 6}, {"z", 5}, {"|", 5}, {"::", 5}, {"[1", 0},
      {"{g}", 5},      {"(3", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ConversionState state = testing::StaffState(2);
    state.header.key_field = "D";
    state.header.meter_field = "3/4";
    EXPECT_EQ(ScanStaff(state, Text(c.line)), c.count);
    if (c.count == 0) {
      EXPECT_EQ(ObjectKind(state.draft, 1), 0);
      EXPECT_EQ(state.header.meter_field, "3/4");  // the staff that shows it is still to come
    } else {
      EXPECT_EQ(ObjectKind(state.draft, 1), kind::kClef);
      EXPECT_EQ(ObjectKind(state.draft, 4), kind::kTimeNumber);  // clef, key signature, time signature, then the line
      // The start of the staff at 70, 32 for the key of D and 25 for the time signature.
      EXPECT_EQ(state.scan.music_start_x, 70 + 32 + 25);
    }
  }
}

// The opening objects are placed when the first note arrives, after the tuplet and chord have been
// read. The tempo's own note, object 2, must not use those modes up.
TEST(StaffScan, ModesSetBeforeTheFirstNoteHoldForIt) {
  ConversionState state = testing::StaffState(2);
  state.header.tempo_field = "C=100";  // its note is placed as a note of the line would be
  EXPECT_EQ(ScanStaff(state, Text("(3[ce]fg")), 8u);
  // clef, tempo note and text, the tuplet's slot, the chord and two notes
  EXPECT_EQ(SideAt(state.draft, 4).fixed, 1);
  EXPECT_EQ(SideAt(state.draft, 5).tuplet_count, 3);
  EXPECT_EQ(SideAt(state.draft, 5).chord_member, 1);
  EXPECT_EQ(SideAt(state.draft, 6).chord_member, 1);
  EXPECT_EQ(ObjectX(state.draft, 5), ObjectX(state.draft, 6));
  // The tempo note stays out of the chord that was already open when it was placed.
  EXPECT_EQ(SideAt(state.draft, 2).chord_member, 0);
}

// Broken rhythm written before a grace group that does not close on its
// staff waits for the next '}', on a later staff too.
TEST(StaffScan, BrokenRhythmBeforeAnOpenGraceGroupReachesALaterStaff) {
  ConversionState state = testing::StaffState(1);
  // Scan makes a fresh StaffScan on each call, so the waiting '>' can reach staff 2 only through
  // the ConversionState.
  Scan(state, "c>{g");
  state.scan.current_staff = 2;
  ResetDraft(state.draft);
  Scan(state, "}d");
  EXPECT_TRUE(SideAt(state.draft, 2).note);
  EXPECT_EQ(testing::RecordAt(state, 2).at(offset::kValueCode), 5);  // the eighth d shortened by the '>'
}

// The '+' that closes an older chord may stand in a decoration: the chord then
// goes on over the continued line, whose first '+' closes it.
TEST(StaffScan, AnOlderChordLeftOpenClosesOnTheContinuedLine) {
  ConversionState state = testing::StaffState(2);
  // One StaffScan serves both lines, with a single BeginStaff. A second one, as Scan would make,
  // would reset the chord that has to go on.
  StaffScan staff;
  BeginStaff(state, staff);
  ScanMusicLine(state, Text("+CE !a+b!"), staff);
  // Still open after the first line, with '+' kept as the sign that opened it.
  EXPECT_EQ(staff.modes.chord_opening, '+');
  ScanMusicLine(state, Text("G+trill+"), staff);
  EXPECT_EQ(staff.modes.chord_mode, 0);
  EXPECT_EQ(SideAt(state.draft, 4).chord_member, 1);  // C at 2, E at 3, G at 4
  EXPECT_EQ(ObjectX(state.draft, 4), ObjectX(state.draft, 2));
  // Three notes over two lines are still one chord, so the cursor moves by 29 once.
  EXPECT_EQ(state.scan.x_cursor, 70 + 29);
  EXPECT_EQ(ObjectCount(staff), 4u);  // no text of a trill
}

}  // namespace
}  // namespace stavix
