/*
 * Checks how a chord is settled at its closing bracket: the notes inside share one x, and the
 * close then fixes their length, beam state and ties and moves the x cursor once. A typical case
 * starts from a fresh staff with index 2 as the next free object, calls OpenChord, then Note for
 * each member, then Close, and reads the object and side records. One counter has to run through
 * these calls, because it hands out the record indexes.
 */
#include "scan/chords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "abc/music_tokens.h"
#include "core/staff_draft.h"
#include "scan/convert_note.h"
#include "support/conversion.h"
#include "support/record_view.h"

namespace stavix {
namespace {

using testing::StaffState;

// The x cursor of a fresh StaffState(); expected positions are this plus a width.
constexpr std::uint16_t kStartX = 70;

void Note(ConversionState& state, StaffModes& modes, char letter, const char* remainder, unsigned& counter) {
  const std::string written = std::string(1, letter) + remainder;
  ConvertNote(state, modes, TokenizeMusicLine(written).front(), Text(), counter);
}

// Closes the chord at a ']' with the line after it.
void Close(ConversionState& state, StaffModes& modes, const std::string& after, unsigned& counter) {
  const std::string written = "]" + after;
  CloseChord(state, modes, TokenizeMusicLine(written).front(), counter);
}

TEST(CloseChord, LengthOfTheFirstNoteTimesTheLengthAfterTheBracket) {
  struct Case {
    const char* before;  // broken-rhythm marks before the chord
    const char* first;   // what follows the chord's first note, C
    const char* second;  // and its second, E
    const char* after;   // the line after the closing bracket
    std::uint8_t value_code;
    std::uint8_t dots;
    std::uint8_t beam_state;
    std::uint16_t width;
  };
  // Codes 5, 4, 3 and 2 are a sixteenth, eighth, quarter and half, and a note without a length is
  // an eighth here. In [C2E2]2 the first 2 times the trailing 2 gives four eighths: code 2, width
  // 44. In [C2E3] the 3 of the E is ignored, so both notes become quarters. A '<' before [C2E2]
  // stretches the quarter by 3/2 to a dotted quarter, width 42.
  const Case cases[] = {
      {"", "", "", "|", 4, 0, 2, 29},   {"", "2", "2", "|", 3, 0, 0, 34},   {"", "", "", "2|", 3, 0, 0, 34},
      {"", "", "", "/|", 5, 0, 2, 24},  {"", "", "", "3/2 D", 4, 1, 1, 36}, {"", "3", "2", "|", 3, 1, 0, 42},
      {"", "2", "3", "|", 3, 0, 0, 34}, {"", "2", "2", "2|", 2, 0, 0, 44},  {"", "", "", ">D", 4, 1, 2, 36},
      {">", "", "", "|", 5, 0, 2, 24},  {"<", "2", "2", "|", 3, 1, 0, 42},  {"", "", "", "6|", 2, 1, 0, 55},
  };
  for (const Case& c : cases) {
    const std::string where = std::string(c.before) + "[C" + c.first + "E" + c.second + "]" + c.after;
    ConversionState state = StaffState();
    StaffModes modes;
    unsigned counter = 2;
    OpenChord(modes, '[', Text(c.before));
    Note(state, modes, 'C', c.first, counter);
    Note(state, modes, 'E', c.second, counter);
    // The cursor has to wait for the bracket, or the E would land to the right of the C.
    EXPECT_EQ(state.scan.x_cursor, kStartX) << where;
    Close(state, modes, c.after, counter);
    EXPECT_EQ(modes.chord_mode, 0) << where;
    for (unsigned member : {2u, 3u}) {
      EXPECT_EQ(testing::RecordAt(state, member).at(offset::kValueCode), c.value_code) << where << " note " << member;
      EXPECT_EQ(testing::RecordAt(state, member).at(offset::kDots), c.dots) << where << " note " << member;
      EXPECT_EQ(static_cast<int>(SideAt(state.draft, member).beam_state), c.beam_state) << where << " note " << member;
    }
    EXPECT_EQ(state.scan.x_cursor, kStartX + c.width) << where;
    // Without a tie the close adds no objects: the two notes took 2 and 3.
    EXPECT_EQ(counter, 4u) << where;
  }
}

TEST(CloseChord, ATieAfterTheBracketTiesEveryNote) {
  for (const char* after : {"-[CE]", " -[CE]", "2-"}) {
    ConversionState state = StaffState();
    StaffModes modes;
    unsigned counter = 2;
    OpenChord(modes, '[', Text());
    Note(state, modes, 'C', "", counter);
    Note(state, modes, 'E', "-", counter);  // tied already: its curve follows it, at 4 to 6
    Note(state, modes, 'G', "", counter);
    ASSERT_EQ(counter, 8u) << after;
    Close(state, modes, after, counter);
    // The curves of C and G go after the chord, in its order.
    EXPECT_EQ(SideAt(state.draft, 2).tie_start, 1) << after;
    // C gets slots 8 to 10 and G 11 to 13, which brings the counter to 14. E keeps tie_slot 0,
    // since its own slots were reserved when it was converted.
    EXPECT_EQ(SideAt(state.draft, 2).tie_slot, 8) << after;
    EXPECT_EQ(SideAt(state.draft, 3).tie_slot, 0) << after;
    EXPECT_EQ(SideAt(state.draft, 7).tie_start, 1) << after;
    EXPECT_EQ(SideAt(state.draft, 7).tie_slot, 11) << after;
    EXPECT_EQ(counter, 14u) << after;
  }
}

TEST(CloseChord, WithoutAChordNoteTheCursorMovesAsBefore) {
  // A bracket closed in an annotation, or around grace notes: the x cursor
  // moves by the last note before it, rests and grace notes passed over.
  struct Case {
    const char* last_length;
    bool grace_chord;
    std::uint16_t width;
  };
  const Case cases[] = {{"", false, 29}, {"3", false, 42}, {"7", true, 60}, {"2", true, 34}};
  for (const Case& c : cases) {
    ConversionState state = StaffState();
    StaffModes modes;
    unsigned counter = 2;
    Note(state, modes, 'A', c.last_length, counter);
    const std::uint16_t x = state.scan.x_cursor;
    OpenChord(modes, '[', Text());
    if (c.grace_chord) {
      modes.grace_mode = 1;
      Note(state, modes, 'c', "", counter);
      Note(state, modes, 'e', "", counter);
      modes.grace_mode = 0;
    }
    // Only the width of the A is added, for example 60 for seven eighths, a double-dotted half;
    // the grace notes in the bracket add nothing.
    Close(state, modes, "|", counter);
    EXPECT_EQ(state.scan.x_cursor, x + c.width) << c.last_length;
  }
  // With no earlier note there is no width to move by, so the cursor stays.
  ConversionState state = StaffState();
  StaffModes modes;
  unsigned counter = 2;
  Close(state, modes, "", counter);
  EXPECT_EQ(state.scan.x_cursor, kStartX);
}

}  // namespace
}  // namespace stavix
