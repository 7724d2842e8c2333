/*
 * Checks how one written note or rest becomes records in the staff draft, along with the helpers
 * that place symbols, advance the cursor and look up the previous note. ConvertNote writes the
 * note at the counter, then any tie slots, a closed slur's curve, the accidental and the symbols,
 * and leaves the counter at the next free index. The modes carry tuplet, slur, chord and grace
 * state from one call to the next, so tests that convert several notes depend on their order.
 * Expected values are read from two places: the raw object record and the side record with the
 * same index.
 */
#include "scan/convert_note.h"
#include "scan/note_marks.h"

#include <gtest/gtest.h>

#include <string>

#include "abc/music_tokens.h"
#include "core/staff_draft.h"
#include "nwfile/nw_reader.h"
#include "support/conversion.h"
#include "support/record_view.h"

namespace stavix {
namespace {

using testing::StaffState;

constexpr std::uint16_t kBaseline = 75;  // staff 1
constexpr std::uint16_t kStartX = 70;

testing::RecordView Object(const ConversionState& state, unsigned index) { return testing::RecordAt(state, index); }

// Converts one note or rest at `counter` the way the scan hands it over: the
// token of the letter and what follows it, with what was collected before it.
void Convert(ConversionState& state, StaffModes& modes, char letter, const char* prefix, const char* remainder,
             unsigned& counter) {
  const std::string written = std::string(1, letter) + remainder;
  ConvertNote(state, modes, TokenizeMusicLine(written).front(), Text(prefix), counter);
}

// Each staff position is 3 units and y grows downward: C at -6 lies at 93, c at 1 lies at 72. It
// holds for staff 1 only, because the baseline is fixed.
std::uint16_t NoteY(int position) { return static_cast<std::uint16_t>(kBaseline - 3 * position); }

// The seven letters run from C at -6 to B at 0, and lower case continues from c at 1 to b at 7.
// The stem turns down from position 0 on, so B is the first letter with a stem down. A plain note
// takes a single record, which is why the counter ends at 3.
TEST(ConvertNote, StaffPositionAndStemByLetter) {
  struct Case {
    char letter;
    int position;
  };
  const Case cases[] = {
      {'C', -6}, {'D', -5}, {'E', -4}, {'F', -3}, {'G', -2}, {'A', -1}, {'B', 0},
      {'c', 1},  {'d', 2},  {'e', 3},  {'f', 4},  {'g', 5},  {'a', 6},  {'b', 7},
  };
  for (const Case& c : cases) {
    ConversionState state = StaffState();
    StaffModes modes;
    unsigned counter = 2;
    Convert(state, modes, c.letter, "", "", counter);
    const testing::RecordView note = Object(state, 2);
    EXPECT_TRUE(note.is_note_head()) << c.letter;
    EXPECT_EQ(note.staff(), 1) << c.letter;
    EXPECT_EQ(note.index(), 2) << c.letter;
    EXPECT_EQ(note.x(), kStartX) << c.letter;
    EXPECT_EQ(note.staff_position(), c.position) << c.letter;
    EXPECT_EQ(note.y(), NoteY(c.position)) << c.letter;
    EXPECT_EQ(note.stem_down(), c.position >= 0) << c.letter;
    EXPECT_EQ(note.value_code(), 4) << c.letter;
    EXPECT_EQ(note.dots(), 0) << c.letter;
    EXPECT_EQ(SideAt(state.draft, 2).note, 1) << c.letter;
    EXPECT_EQ(counter, 3u) << c.letter;
  }
}

TEST(ConvertNote, OctaveMarkAndClefShift) {
  struct Case {
    char letter;
    const char* remainder;
    std::int8_t clef_shift;
    int position;
    std::uint8_t value_code;
  };
  // Each octave mark shifts the position by 7 and the marks add up: C,, is -6 - 14 = -20, and in
  // c', the two cancel to give 1. Marks count only directly after the letter, so the comma in A2,
  // is ignored. The clef shift is added last: b' with -2 is 7 + 7 - 2 = 12. Ten eighths cannot be
  // written as one note with dots, and A10 is expected to keep code 4.
  const Case cases[] = {
      {'c', "'", 0, 8, 4},     {'c', "''", 0, 15, 4},  {'c', ",", 0, -6, 4},    {'C', ",,", 0, -20, 4},
      {'G', ",,2", 0, -16, 3}, {'c', "',", 0, 1, 4},   {'c', "'''/", 0, 22, 5}, {'c', "'2", 0, 8, 3},
      {'A', "2,", 0, -1, 3},   {'A', "10", 0, -1, 4},  {'B', "", -2, -2, 4},    {'B', "", 1, 1, 4},
      {'b', "'", -2, 12, 4},   {'C', ",", -1, -14, 4}, {'c', "' B", 0, 8, 4},
  };
  for (const Case& c : cases) {
    ConversionState state = StaffState();
    StaffModes modes;
    state.scan.clef_shift = c.clef_shift;
    unsigned counter = 2;
    Convert(state, modes, c.letter, "", c.remainder, counter);
    const testing::RecordView note = Object(state, 2);
    const auto where = std::string(1, c.letter) + c.remainder + " clef shift " + std::to_string(c.clef_shift);
    EXPECT_EQ(note.staff_position(), c.position) << where;
    EXPECT_EQ(note.y(), NoteY(c.position)) << where;
    // The stem follows the final position, after octave marks and clef shift, not the letter: a B
    // shifted by -2 has its stem up.
    EXPECT_EQ(note.stem_down(), c.position >= 0) << where;
    EXPECT_EQ(note.value_code(), c.value_code) << where;
  }
}

TEST(ConvertNote, PipesModePointsEveryStemDown) {
  for (char letter : {'C', 'A', 'c'}) {
    ConversionState state = StaffState();
    StaffModes modes;
    state.scan.pipes_mode = PipesMode::kNoSignature;
    unsigned counter = 2;
    Convert(state, modes, letter, "", "", counter);
    // The same letter again as a grace note, which lands at index 3. C and A would have stems up
    // without pipes mode.
    modes.grace_mode = 1;
    Convert(state, modes, letter, "", "", counter);
    EXPECT_TRUE(Object(state, 2).stem_down()) << letter;
    EXPECT_TRUE(Object(state, 3).stem_down()) << letter << " grace";
  }
  // Without pipes mode a grace note's stem is up wherever it lies.
  ConversionState state = StaffState();
  StaffModes modes;
  modes.grace_mode = 1;
  unsigned counter = 2;
  Convert(state, modes, 'b', "", "", counter);
  EXPECT_FALSE(Object(state, 2).stem_down());
}

TEST(ConvertNote, AccidentalFromThePrefix) {
  struct Case {
    const char* prefix;
    int value;
    std::uint8_t glyph;
  };
  // The order of the marks in the prefix does not matter: a sharp beats a flat, and a natural
  // beats a flat, wherever each stands. A doubled mark counts only when its own kind wins, so __^
  // is a single sharp while ^^_ stays a double sharp.
  const Case cases[] = {
      {"_", -1, 44}, {"__", -2, 45}, {"=", 0, 48},  {"^", 1, 46},   {"^^", 2, 47},  {"^_", 1, 46},
      {"_^", 1, 46}, {"=_", 0, 48},  {"_=", 0, 48}, {"^^_", 2, 47}, {"__^", 1, 46},
  };
  for (const Case& c : cases) {
    ConversionState state = StaffState();
    StaffModes modes;
    unsigned counter = 2;
    Convert(state, modes, 'e', c.prefix, "", counter);
    // The accidental gets its own record right after the note and shares its x and y. Byte 8
    // repeats the note's staff position, 3 for e, and byte 9 holds the alteration as a signed
    // value, hence the cast below.
    const testing::RecordView accidental = Object(state, 3);
    EXPECT_EQ(accidental.kind(), kind::kAccidental) << c.prefix;
    EXPECT_EQ(accidental.glyph(), c.glyph) << c.prefix;
    EXPECT_EQ(accidental.x(), kStartX) << c.prefix;
    EXPECT_EQ(accidental.y(), NoteY(3)) << c.prefix;
    EXPECT_EQ(accidental.at(8), 3) << c.prefix;
    EXPECT_EQ(static_cast<std::int8_t>(accidental.at(9)), c.value) << c.prefix;
    EXPECT_EQ(accidental.at(10), 0) << c.prefix;
    EXPECT_EQ(counter, 4u) << c.prefix;
  }
  ConversionState state = StaffState();
  StaffModes modes;
  unsigned counter = 2;
  // Other marks in the prefix give no accidental; record 3 is free for the roll instead.
  Convert(state, modes, 'e', ".~", "", counter);
  EXPECT_NE(Object(state, 3).kind(), kind::kAccidental);
}

TEST(ConvertNote, GraceNoteAccidentalIsMarked) {
  ConversionState state = StaffState();
  StaffModes modes;
  modes.grace_mode = 1;
  unsigned counter = 2;
  Convert(state, modes, 'C', "_", "", counter);
  const testing::RecordView accidental = Object(state, 3);
  EXPECT_EQ(accidental.kind(), kind::kAccidental);
  // The byte is read unsigned, so the position -6 needs the cast before it can be compared.
  EXPECT_EQ(static_cast<std::int8_t>(accidental.at(8)), -6);
  // Byte 10 is what sets this apart from the accidental of a regular note, where it is 0.
  EXPECT_EQ(accidental.at(10), 1);
}

TEST(ConvertNote, SymbolHeights) {
  struct Case {
    std::uint8_t staff;
    char letter;
    const char* remainder;
    const char* prefix;
    std::uint8_t glyph;
    std::uint16_t y;
  };
  // A symbol normally sits at baseline - 15, and moves to the note's own y only when the note is
  // higher than baseline - 20. Staff 2 has its baseline at 165, so the limit is 145: b at 144
  // takes the symbol at 144, while a at 147 leaves it at 150.
  const Case cases[] = {
      {1, 'a', "", "~", 136, 60},  // y 57 is not above baseline - 20
      {1, 'b', "", "~", 136, 54},  // y 54 is: the roll sits on the note
      {1, 'C', "", "u", 126, 60},  {1, 'B', "", "v", 127, 60},  {1, 'c', "'", "~", 136, 51},
      {2, 'b', "", "~", 136, 144}, {2, 'a', "", "v", 127, 150},
  };
  for (const Case& c : cases) {
    ConversionState state = StaffState(c.staff);
    StaffModes modes;
    unsigned counter = 2;
    Convert(state, modes, c.letter, c.prefix, c.remainder, counter);
    const testing::RecordView symbol = Object(state, 3);
    const auto where = std::string(1, c.letter) + " staff " + std::to_string(c.staff) + " " + c.prefix;
    EXPECT_EQ(symbol.kind(), kind::kSymbol) << where;
    EXPECT_EQ(symbol.glyph(), c.glyph) << where;
    EXPECT_EQ(symbol.x(), kStartX) << where;
    EXPECT_EQ(symbol.y(), c.y) << where;
    EXPECT_EQ(counter, 4u) << where;
  }
}

// The prefix is scrambled on purpose: records come out as accidental, roll, u, v whatever the
// written order. The staccato dot takes no record, only byte 16 of the note, so five marks use
// four indexes and the counter reaches 7.
TEST(ConvertNote, AccidentalThenSymbolsInFixedOrder) {
  ConversionState state = StaffState();
  StaffModes modes;
  unsigned counter = 2;
  Convert(state, modes, 'c', "vu.~^", "", counter);
  EXPECT_EQ(Object(state, 2).at(16), 1);  // staccato
  EXPECT_EQ(Object(state, 3).kind(), kind::kAccidental);
  EXPECT_EQ(Object(state, 4).glyph(), 136);
  EXPECT_EQ(Object(state, 5).glyph(), 126);
  EXPECT_EQ(Object(state, 6).glyph(), 127);
  EXPECT_EQ(counter, 7u);
  // A second note without marks shows that the staccato does not carry over.
  Convert(state, modes, 'c', "", "", counter);
  EXPECT_EQ(Object(state, 7).at(16), 0);
}

TEST(ConvertNote, TieReservesThreeSlotsBeforeTheAccidental) {
  ConversionState state = StaffState();
  StaffModes modes;
  unsigned counter = 2;
  Convert(state, modes, 'A', "^", "-A", counter);
  EXPECT_EQ(SideAt(state.draft, 2).tie_start, 1);
  EXPECT_EQ(SideAt(state.draft, 2).space_follows, 0);
  // The three slots are only reserved here: they stay blank while the counter moves past them,
  // which pushes the accidental from 3 to 6.
  for (unsigned slot = 3; slot <= 5; ++slot) EXPECT_EQ(ObjectAt(state.draft, slot), NwObject{}) << slot;
  EXPECT_EQ(Object(state, 6).kind(), kind::kAccidental);
  EXPECT_EQ(counter, 7u);

  Convert(state, modes, 'A', "", "2-", counter);
  EXPECT_EQ(Object(state, 7).value_code(), 3);
  EXPECT_EQ(counter, 11u);  // the next object takes the note index + 4
  // A rest reserves tie slots like a note does: it takes 11, the slots 12 to 14.
  Convert(state, modes, 'z', "", "-", counter);
  EXPECT_EQ(SideAt(state.draft, 11).tie_start, 1);
  EXPECT_EQ(counter, 15u);
}

// The curve cannot be written before the slur closes, since its end point is the closing note. It
// goes behind that note's tie slots and before its accidental, so B at 3 is followed by slots 4 to
// 6, the curve at 7 to 9 and the accidental at 10.
TEST(ConvertNote, SlurCurveFollowsTheClosingNoteAndItsTieSlots) {
  ConversionState state = StaffState();
  StaffModes modes;
  unsigned counter = 2;
  Convert(state, modes, 'G', "(", "", counter);
  EXPECT_EQ(modes.open_slur_count, 1);
  Convert(state, modes, 'B', "^", ")-", counter);
  EXPECT_EQ(modes.open_slur_count, 0);
  // G at x 70, y 81, stem up; B at x 99 (after an eighth), y 75.
  const unsigned f = 7;  // after B at 3 and its tie slots 4 to 6
  struct Point {
    std::uint16_t x, y;
    std::uint8_t next, previous;
  };
  // The ends lie 9 below their notes: 81 + 9 = 90 and 75 + 9 = 84. The middle takes x (70 + 99) /
  // 2 = 84, rounded down, and y (90 + 84) / 2 + 9 = 96. The B has its stem down, yet its end is
  // below too, so the closing note's stem does not choose the side. The last two columns link the
  // points by index, with 0 at both ends of the chain.
  const Point points[] = {{70, 90, 8, 0}, {84, 96, 9, 7}, {99, 84, 0, 8}};
  for (unsigned k = 0; k < 3; ++k) {
    const testing::RecordView point = Object(state, f + k);
    EXPECT_EQ(point.kind(), kind::kCurvePoint) << k;
    EXPECT_EQ(point.x(), points[k].x) << k;
    EXPECT_EQ(point.y(), points[k].y) << k;
    EXPECT_EQ(point.at(9), points[k].next) << k;
    EXPECT_EQ(point.at(10), points[k].previous) << k;
    // The words at 11 and 13 are the same in all three points, not specific to each.
    EXPECT_EQ(ReadWord(point.bytes, 11), 84) << k;
    EXPECT_EQ(ReadWord(point.bytes, 13), 97) << k;
  }
  EXPECT_EQ(Object(state, 10).kind(), kind::kAccidental);
  EXPECT_EQ(Object(state, 10).x(), 99);
  EXPECT_EQ(counter, 11u);
}

TEST(ConvertNote, SlurOpeningAndClosing) {
  struct Step {
    char letter;
    const char* prefix;
    const char* remainder;
  };
  struct Case {
    const char* name;
    Step steps[3];
    unsigned curve_at;  // 0: no curve
    std::uint16_t start_x, end_x;
  };
  // Only one start is remembered, so a second opening replaces the first: with A at 70 and B at
  // 99, the curve runs from 99 to c at 128. A bracket followed by a digit opens a tuplet, not a
  // slur, so the later closing finds nothing to close. Opening on a rest works as on a note.
  const Case cases[] = {
      {"on one note", {{'c', "(", ")"}, {0, "", ""}, {0, "", ""}}, 3, 70, 70},
      {"second opening moves the start", {{'A', "(", ""}, {'B', "(", ""}, {'c', "", ")"}}, 5, 99, 128},
      {"closing without opening", {{'A', "", ")"}, {'B', "", ")"}, {0, "", ""}}, 0, 0, 0},
      {"never closed", {{'A', "(", ""}, {'B', "", ""}, {'c', "", ""}}, 0, 0, 0},
      {"opening with a digit", {{'A', "(3", ""}, {'B', "", ")"}, {0, "", ""}}, 0, 0, 0},
      {"from a rest", {{'z', "(", ""}, {'B', "", ")"}, {0, "", ""}}, 4, 70, 99},
  };
  for (const Case& c : cases) {
    ConversionState state = StaffState();
    StaffModes modes;
    unsigned counter = 2;
    // A letter of 0 fills the unused steps and is skipped.
    for (const Step& step : c.steps) {
      if (step.letter != 0) Convert(state, modes, step.letter, step.prefix, step.remainder, counter);
    }
    unsigned curves = 0;
    // Counting over all written records also catches a curve placed at an unexpected index.
    for (unsigned k = 2; k < counter; ++k) curves += Object(state, k).kind() == kind::kCurvePoint;
    if (c.curve_at == 0) {
      EXPECT_EQ(curves, 0u) << c.name;
      continue;
    }
    EXPECT_EQ(curves, 3u) << c.name;
    EXPECT_EQ(Object(state, c.curve_at).kind(), kind::kCurvePoint) << c.name;
    EXPECT_EQ(Object(state, c.curve_at).x(), c.start_x) << c.name;
    EXPECT_EQ(Object(state, c.curve_at + 2).x(), c.end_x) << c.name;
    // The three points are the last records written, so the counter stands right behind them.
    EXPECT_EQ(counter, c.curve_at + 3) << c.name;
  }
}

TEST(ConvertNote, SlurOnOneNoteStaysAtItsX) {
  ConversionState state = StaffState();
  StaffModes modes;
  unsigned counter = 2;
  Convert(state, modes, 'c', "(", ")", counter);  // y 72, stem down: the curve goes above
  // The ends are 72 - 9 = 63 and the middle goes another 9 up, to 54. This mirrors the slur that
  // starts on a stem-up note, where the same distances go downward.
  const std::uint16_t ys[] = {63, 54, 63};
  for (unsigned k = 0; k < 3; ++k) {
    EXPECT_EQ(Object(state, 3 + k).x(), kStartX) << k;
    EXPECT_EQ(Object(state, 3 + k).y(), ys[k]) << k;
  }
}

TEST(ConvertNote, TupletSlotBeforeTheFirstNote) {
  struct Case {
    const char* remainder;
    std::uint8_t space_follows;
    std::uint8_t tie_start;
    unsigned counter_after;
  };
  // The counter covers the tuplet slot at 2 and the note at 3, hence 4; a tie adds slots 4 to 6,
  // hence 7.
  const Case cases[] = {{"B", 0, 0, 4}, {" B", 1, 0, 4}, {"-B", 0, 1, 7}};
  for (const Case& c : cases) {
    ConversionState state = StaffState();
    StaffModes modes;
    modes.tuplet_pending = 1;
    modes.pending_tuplet_count = 3;
    unsigned counter = 2;
    Convert(state, modes, 'A', "", c.remainder, counter);
    EXPECT_EQ(modes.tuplet_pending, 0) << c.remainder;
    // The slot is marked in its side record and its object stays blank. The space and tie flags
    // have to land on the note at 3, not on the slot.
    EXPECT_EQ(SideAt(state.draft, 2).fixed, 1) << c.remainder;
    EXPECT_EQ(ObjectAt(state.draft, 2), NwObject{}) << c.remainder;
    EXPECT_EQ(SideAt(state.draft, 2).space_follows, 0) << c.remainder;
    EXPECT_EQ(SideAt(state.draft, 2).tie_start, 0) << c.remainder;
    EXPECT_TRUE(Object(state, 3).is_note_head()) << c.remainder;
    EXPECT_EQ(SideAt(state.draft, 3).tuplet_count, 3) << c.remainder;
    EXPECT_EQ(SideAt(state.draft, 3).space_follows, c.space_follows) << c.remainder;
    EXPECT_EQ(SideAt(state.draft, 3).tie_start, c.tie_start) << c.remainder;
    EXPECT_EQ(counter, c.counter_after) << c.remainder;
  }
}

TEST(ConvertNote, ARestCanStartATuplet) {
  ConversionState state = StaffState();
  StaffModes modes;
  modes.tuplet_pending = 1;
  modes.pending_tuplet_count = 5;
  modes.pending_tuplet_notes = 4;
  unsigned counter = 2;
  Convert(state, modes, 'z', "", "", counter);
  EXPECT_EQ(SideAt(state.draft, 2).fixed, 1);  // the slot of the mark
  EXPECT_TRUE(Object(state, 3).is_rest());
  EXPECT_EQ(SideAt(state.draft, 3).tuplet_count, 5);
  EXPECT_EQ(SideAt(state.draft, 3).tuplet_notes, 4);
  EXPECT_EQ(modes.tuplet_pending, 0);
  // The pending tuplet is used up by its first note or rest, so the next note gets neither a slot
  // nor a count.
  Convert(state, modes, 'A', "", "", counter);
  EXPECT_EQ(SideAt(state.draft, 4).fixed, 0);
  EXPECT_EQ(SideAt(state.draft, 4).tuplet_count, 0);
}

// While chord_mode is set the cursor stands still, even though the three notes have different
// lengths. The accidental of c takes index 4, so the note heads are at 2, 3 and 5.
TEST(ConvertNote, ChordNotesShareOneX) {
  ConversionState state = StaffState();
  StaffModes modes;
  modes.chord_mode = 1;
  unsigned counter = 2;
  Convert(state, modes, 'A', "", "2", counter);
  Convert(state, modes, 'c', "^", "", counter);
  Convert(state, modes, 'e', "", "3/", counter);
  EXPECT_EQ(state.scan.x_cursor, kStartX);
  for (unsigned index : {2u, 3u, 5u}) {
    EXPECT_TRUE(Object(state, index).is_note_head()) << index;
    EXPECT_EQ(Object(state, index).x(), kStartX) << index;
    EXPECT_EQ(SideAt(state.draft, index).chord_member, 1) << index;
  }
  modes.chord_mode = 0;
  Convert(state, modes, 'B', "", "", counter);
  EXPECT_EQ(SideAt(state.draft, 6).chord_member, 0);
}

// Grace notes ignore what is written after them: lengths 3/ and 4 both give code 3 without dots,
// and the staccato is dropped. Each moves the cursor by a fixed 15 instead of a width taken from
// its length.
TEST(ConvertNote, GraceNotes) {
  ConversionState state = StaffState();
  StaffModes modes;
  modes.grace_mode = 1;
  unsigned counter = 2;
  Convert(state, modes, 'A', ".", "3/", counter);
  Convert(state, modes, 'c', "", "4 ", counter);
  // Positions -1 for A and 1 for c, as raw bytes. The c would have its stem down as a regular note
  // but has it up here.
  const std::uint8_t position[] = {0xFF, 1};
  for (unsigned k = 0; k < 2; ++k) {
    const testing::RecordView grace = Object(state, 2 + k);
    EXPECT_TRUE(grace.is_grace_note()) << k;
    EXPECT_EQ(grace.x(), kStartX + 15 * k) << k;
    EXPECT_EQ(grace.value_code(), 3) << k;
    EXPECT_EQ(grace.dots(), 0) << k;
    EXPECT_EQ(grace.at(9), position[k]) << k;
    EXPECT_FALSE(grace.stem_down()) << k;
    EXPECT_EQ(grace.at(16), 0) << k;  // no staccato on grace notes
    EXPECT_EQ(SideAt(state.draft, 2 + k).note, 0) << k;
    EXPECT_EQ(static_cast<int>(SideAt(state.draft, 2 + k).beam_state), 0) << k;
  }
  EXPECT_EQ(state.scan.x_cursor, kStartX + 30);
}

TEST(ConvertNote, BothRestLettersGiveTheSameRest) {
  ConversionState lower = StaffState();
  StaffModes lower_modes;
  ConversionState upper = StaffState();
  StaffModes upper_modes;
  unsigned lower_counter = 2;
  unsigned upper_counter = 2;
  Convert(lower, lower_modes, 'z', "", "3 ", lower_counter);
  Convert(upper, upper_modes, 'Z', "", "3 ", upper_counter);
  // Comparing whole records covers the bytes that are not checked one by one below.
  EXPECT_EQ(ObjectAt(lower.draft, 2), ObjectAt(upper.draft, 2));
  const testing::RecordView rest = Object(lower, 2);
  EXPECT_TRUE(rest.is_rest());
  EXPECT_EQ(rest.x(), kStartX);
  EXPECT_EQ(rest.y(), kBaseline);
  EXPECT_EQ(rest.value_code(), 3);
  EXPECT_EQ(rest.dots(), 1);
  EXPECT_EQ(rest.at(14), 1);
  EXPECT_EQ(rest.at(9), 0);
  EXPECT_EQ(rest.at(11), 0);
  EXPECT_EQ(SideAt(lower.draft, 2).note, 0);
  EXPECT_EQ(static_cast<int>(SideAt(lower.draft, 2).beam_state), 0);
  EXPECT_EQ(SideAt(lower.draft, 2).space_follows, 1);
  // Three eighths make a dotted quarter, and a rest takes the same width as a note of that length:
  // 42.
  EXPECT_EQ(lower.scan.x_cursor, kStartX + 42);
  EXPECT_EQ(upper.scan.x_cursor, kStartX + 42);
}

// The rest itself stays on the baseline, but the octave mark still raises the position used for
// its marks from 0 to 7. Accidental and symbol therefore land at 75 - 21 = 54.
TEST(ConvertNote, RestAccidentalAndSymbolUseItsPosition) {
  ConversionState state = StaffState();
  StaffModes modes;
  unsigned counter = 2;
  Convert(state, modes, 'z', "^~", "'", counter);
  EXPECT_EQ(Object(state, 2).y(), kBaseline);
  EXPECT_EQ(Object(state, 3).kind(), kind::kAccidental);
  EXPECT_EQ(Object(state, 3).at(8), 7);
  EXPECT_EQ(Object(state, 3).y(), NoteY(7));
  EXPECT_EQ(Object(state, 4).y(), NoteY(7));  // higher than baseline - 20
}

TEST(ConvertNote, BeamStateOfShortNotes) {
  struct Case {
    const char* remainder;
    std::uint8_t beam_state;
  };
  // State 2 is an eighth or shorter with no space after it, 1 the same with a space, which ends
  // the beam. A quarter has 0 either way. The dotted eighth of 3/ counts as short, and a tie sign
  // does not act as a space.
  const Case cases[] = {{"", 2}, {" ", 1}, {"/", 2}, {"/ ", 1}, {"2", 0}, {"2 ", 0}, {"3/", 2}, {"-", 2}};
  for (const Case& c : cases) {
    ConversionState state = StaffState();
    StaffModes modes;
    unsigned counter = 2;
    Convert(state, modes, 'A', "", c.remainder, counter);
    EXPECT_EQ(static_cast<int>(SideAt(state.draft, 2).beam_state), c.beam_state) << '"' << c.remainder << '"';
  }
}

TEST(ConvertNote, CursorMovesByTheNoteWidth) {
  struct Case {
    std::uint8_t unit;
    const char* remainder;
    std::uint16_t width;
  };
  // Unit 4 is an eighth and unit 3 a quarter. 3/4 of an eighth is a dotted sixteenth, 24 + 6 = 30;
  // 14 eighths are a double-dotted whole, 73; 14 quarters are a double-dotted breve, 88. The
  // shortest lengths share a minimum of 24.
  const Case cases[] = {
      {4, "", 29},   {4, "2", 34}, {4, "3", 42},  {4, "3/4", 30}, {4, "3/", 36},  {4, "7", 60},
      {4, "14", 73}, {3, "8", 64}, {3, "12", 80}, {3, "14", 88},  {4, "/16", 24}, {4, "/8", 24},
  };
  for (const Case& c : cases) {
    ConversionState state = StaffState();
    StaffModes modes;
    state.scan.unit_length_code = c.unit;
    unsigned counter = 2;
    Convert(state, modes, 'A', "", c.remainder, counter);
    EXPECT_EQ(state.scan.x_cursor, kStartX + c.width) << "unit " << int(c.unit) << " \"" << c.remainder << '"';
  }
}

TEST(ConvertNote, LengthTextIsCutToTenCharacters) {
  ConversionState state = StaffState();
  StaffModes modes;
  // From unit code 7, a length of 2 doubles the note to code 6. Had the "/2" been read as well,
  // the length would be 1 and the code would stay 7.
  state.scan.unit_length_code = 7;
  unsigned counter = 2;
  // "1111111426" keeps 2 in its low 8 bits; the "/2" after it is cut off.
  Convert(state, modes, 'A', "", "1111111426/2", counter);
  EXPECT_EQ(Object(state, 2).value_code(), 6);
  EXPECT_EQ(Object(state, 2).dots(), 0);
}

// Past the end of the draft the counter goes on as if the records were stored, so indexes stay
// consistent, but nothing is written. The scan state advances as usual too: the slur closes and
// the cursor moves by two eighths, 2 * 29 = 58.
TEST(ConvertNote, ObjectsPastTheLastIndexAreCountedNotStored) {
  ConversionState state = StaffState();
  StaffModes modes;
  unsigned counter = 254;
  Convert(state, modes, 'A', "(^", "-", counter);  // note 254, tie slots 255 to 257, accidental 258
  EXPECT_TRUE(Object(state, 254).is_note_head());
  EXPECT_EQ(SideAt(state.draft, 254).tie_start, 1);
  EXPECT_EQ(ObjectAt(state.draft, 255), NwObject{});
  EXPECT_EQ(counter, 259u);
  // A note beyond 255 has no side record to hold its tie: no slots are kept.
  Convert(state, modes, 'B', "", ")-", counter);  // note 259, curve 260 to 262
  // The note takes 259 and the curve three more. With tie slots the counter would have ended at
  // 266.
  EXPECT_EQ(counter, 263u);
  EXPECT_EQ(modes.open_slur_count, 0);
  EXPECT_EQ(state.scan.x_cursor, kStartX + 58);
  for (unsigned index = 255; index <= kMaxObjects; ++index) EXPECT_EQ(ObjectAt(state.draft, index), NwObject{});
}

TEST(PlaceSymbol, AboveTheStaffOrOnTheNote) {
  struct Case {
    std::uint16_t baseline;
    std::uint16_t note_y;
    std::uint16_t y;
  };
  // The limit itself does not count as above: with baseline 75, a note at 55 still gives 60, and
  // only 54 moves the symbol onto the note. In the last case 105 - 255 = -150 wraps to 106, which
  // places the symbol at 255 + 106 = 361.
  const Case cases[] = {
      {75, 93, 60}, {75, 57, 60},    {75, 55, 60},    {75, 54, 54},
      {75, 30, 30}, {165, 144, 144}, {255, 105, 361},  // the offset is a signed byte: -150 reads as 106
  };
  for (const Case& c : cases) {
    ConversionState state = StaffState();
    state.scan.x_cursor = 212;
    unsigned counter = 9;
    PlaceSymbol(state, 127, c.baseline, c.note_y, counter);
    const testing::RecordView symbol = Object(state, 9);
    EXPECT_EQ(symbol.kind(), kind::kSymbol) << c.baseline << " " << c.note_y;
    EXPECT_EQ(symbol.glyph(), 127) << c.baseline << " " << c.note_y;
    EXPECT_EQ(symbol.x(), 212) << c.baseline << " " << c.note_y;
    EXPECT_EQ(symbol.y(), c.y) << c.baseline << " " << c.note_y;
    // The rest of the record has to be zero, so no bytes of an earlier object show through.
    for (int at = 8; at < 22; ++at) EXPECT_EQ(symbol.at(at), 0) << c.baseline << " " << c.note_y << " byte " << at;
    EXPECT_EQ(counter, 10u);
  }
}

TEST(AdvanceCursor, WidthByValueCodeAndDots) {
  struct Case {
    unsigned value_code;
    std::uint16_t widths[3];  // no dot, one dot, two dots
  };
  // A dot adds a quarter of the base width and a second dot half of that again, rounding down at
  // each step. For code 1 that is 54 + 13 = 67, then + 6 = 73. From code 5 on the base stays at
  // 24.
  const Case cases[] = {
      {0, {64, 80, 88}}, {1, {54, 67, 73}}, {2, {44, 55, 60}}, {3, {34, 42, 46}},
      {4, {29, 36, 39}}, {5, {24, 30, 33}}, {6, {24, 30, 33}}, {7, {24, 30, 33}},
  };
  for (const Case& c : cases) {
    for (std::uint8_t dots = 0; dots < 3; ++dots) {
      ConversionState state = StaffState();
      AdvanceCursor(state.scan, c.value_code, dots);
      EXPECT_EQ(state.scan.x_cursor, kStartX + c.widths[dots]) << c.value_code << " dots " << int(dots);
    }
  }
  ConversionState state = StaffState();
  // 65530 + 34 = 65564, which wraps past 65536 to 28.
  state.scan.x_cursor = 65530;
  AdvanceCursor(state.scan, 3, 0);
  EXPECT_EQ(state.scan.x_cursor, 28);  // a 16-bit word
}

TEST(PreviousNote, NearestRegularNoteBefore) {
  ConversionState state = StaffState();
  StaffModes modes;
  unsigned counter = 2;
  Convert(state, modes, 'A', "", "", counter);  // 2
  Convert(state, modes, 'z', "", "", counter);  // 3
  modes.grace_mode = 1;
  Convert(state, modes, 'B', "", "", counter);  // 4
  modes.grace_mode = 0;
  Convert(state, modes, 'c', "^", "", counter);  // 5, accidental 6
  struct Case {
    unsigned index;
    unsigned previous;
  };
  // The search starts before the given index, so 2 does not find itself, and 0 means there is
  // none. From 5 it passes over the grace note at 4 and the rest at 3 to reach 2. An index beyond
  // the stored records, such as 300, is accepted and still finds 5.
  const Case cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 2}, {5, 2}, {6, 5}, {7, 5}, {255, 5}, {300, 5}};
  for (const Case& c : cases) EXPECT_EQ(PreviousNote(state.draft, c.index), c.previous) << c.index;
}

}  // namespace
}  // namespace stavix
