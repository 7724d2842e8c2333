#include "scan/bar_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "abc/music_tokens.h"
#include "core/fatal_error.h"
#include "core/staff_draft.h"
#include "nwfile/nw_reader.h"
#include "scan/convert_note.h"
#include "support/conversion.h"
#include "support/page_fields.h"
#include "support/record_view.h"

namespace stavix {
namespace {

using testing::StaffState;

constexpr std::uint16_t kBaseline = 75;  // staff 1
constexpr std::uint16_t kStartX = 70;

testing::RecordView Object(const ConversionState& state, unsigned index) { return testing::RecordAt(state, index); }

void Note(ConversionState& state, char letter, const char* remainder, unsigned& counter) {
  const std::string written = std::string(1, letter) + remainder;
  StaffModes modes;
  ConvertNote(state, modes, TokenizeMusicLine(written).front(), Text(), counter);
}

// Places the bar line of the '|' between the two characters.
void Bar(ConversionState& state, char previous, char next, unsigned& counter) {
  const std::string written{previous, '|', next};
  for (const MusicToken& token : TokenizeMusicLine(written)) {
    if (token.kind == TokenKind::kBarLine) PlaceBarLine(state, token, counter);
  }
}

TEST(PlaceBarLine, TheTenBarForms) {
  struct Case {
    char previous;
    char next;
    std::uint8_t style;
    const char* opens_ending;
  };
  const Case cases[] = {
      {' ', ' ', 0, ""},   // |
      {' ', '|', 1, ""},   // ||
      {':', ' ', 3, ""},   // :|
      {':', '|', 3, ""},   // :||
      {' ', ':', 2, ""},   // |:
      {' ', ']', 5, ""},   // |]
      {'[', ' ', 1, ""},   // [|
      {':', ':', 4, ""},   // :|:
      {':', '2', 3, "2"},  // :|2
      {' ', '1', 0, "1"},  // |1
      // Endings with any number.
      {' ', '2', 0, "2"},
      {' ', '3', 0, "3"},
      {':', '1', 3, "1"},
      {':', '4', 3, "4"},
      {'A', 'B', 0, ""},  // other neighbours are not part of the bar
      {'(', '[', 0, ""},
  };
  for (const Case& c : cases) {
    ConversionState state = StaffState();
    state.scan.x_cursor = 130;
    unsigned counter = 4;
    Bar(state, c.previous, c.next, counter);
    const testing::RecordView bar = Object(state, 4);
    const std::string where = std::string(1, c.previous) + '|' + c.next;
    EXPECT_EQ(bar.staff(), 1) << where;
    EXPECT_EQ(bar.index(), 4) << where;
    EXPECT_EQ(bar.x(), 130) << where;
    EXPECT_EQ(bar.y(), kBaseline) << where;
    EXPECT_EQ(bar.glyph(), 39) << where;
    EXPECT_EQ(bar.kind(), kind::kBarLine) << where;
    EXPECT_EQ(bar.at(8), c.style) << where;
    for (int at = 9; at < 22; ++at) EXPECT_EQ(bar.at(at), 0) << where << " byte " << at;
    EXPECT_EQ(counter, 5u) << where;
    EXPECT_EQ(state.scan.x_cursor, 154) << where;
    EXPECT_EQ(state.scan.ending_label, c.opens_ending) << where;
    if (*c.opens_ending != 0) {
      EXPECT_EQ(state.scan.ending_start_x, 130) << where;
    }
  }
}

TEST(PlaceBarLine, BarFormsOfAMusicLine) {
  struct Case {
    const char* line;
    std::vector<std::uint8_t> styles;
  };
  const Case cases[] = {
      {"|A|", {0, 0}}, {"A||B", {1}},        {"A|:B:|", {2, 3}}, {"Ac::B", {4}},
      {"Ac:|:B", {4}}, {"Ac:||B|]", {3, 5}}, {"[|A|]", {1, 5}},  {"A|1B:|2c|", {0, 3, 0}},
  };
  for (const Case& c : cases) {
    const NwFile file = testing::ConvertToFile("K:C", c.line);
    ASSERT_EQ(file.staves.size(), 1u) << c.line;
    std::vector<std::uint8_t> styles;
    for (const testing::RecordView& object : testing::Records(file.staves[0])) {
      if (object.kind() == kind::kBarLine) styles.push_back(object.at(8));
    }
    EXPECT_EQ(styles, c.styles) << c.line;
  }
}

TEST(PlaceBarLine, UnknownFormsStopTheConversion) {
  struct Case {
    const char* line;
    const char* bar_text;
  };
  const Case cases[] = {
      {"Ac:|]", ":|]"},   {"A[||B", "[||"}, {"A[|1B", "[|1"}, {"A[|2B", "[|2"},
      {"A[|13B", "[|13"}, {"A[|:B", "[|:"}, {"A[||]", "[||"},
  };
  for (const Case& c : cases) {
    const MemoryRun run = testing::Convert(testing::Tune("K:C", c.line));
    const std::string message = std::string("Invalid bar line: \"") + c.bar_text + '"';
    EXPECT_EQ(run.status, 1) << c.line;
    EXPECT_TRUE(testing::LastLine(run).ends_with(message)) << c.line << ": " << testing::LastLine(run);
    EXPECT_FALSE(run.output_left) << c.line;
  }
}

TEST(PlaceBarLine, UnknownFormGivesItsTextToTheFatalExit) {
  ConversionState state = StaffState();
  unsigned counter = 2;
  try {
    Bar(state, '[', ':', counter);
    ADD_FAILURE() << "no failure";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.message, "Invalid bar line: \"[|:\"");
  }
}

TEST(PlaceBarLine, EndsTheBeamOfTheNoteBefore) {
  struct Case {
    const char* remainder;
    bool rest_between;
    std::uint8_t before, after;
  };
  const Case cases[] = {
      {"", false, 2, 1},  // an eighth
      {"/", true, 2, 1},  // a rest does not stop the search
      {" ", false, 1, 1},
      {"2", false, 0, 0},  // a quarter takes no part in beams
  };
  for (const Case& c : cases) {
    ConversionState state = StaffState();
    unsigned counter = 2;
    Note(state, 'A', c.remainder, counter);
    if (c.rest_between) Note(state, 'z', "", counter);
    EXPECT_EQ(static_cast<int>(SideAt(state.draft, 2).beam_state), c.before) << '"' << c.remainder << '"';
    Bar(state, 'A', ' ', counter);
    EXPECT_EQ(static_cast<int>(SideAt(state.draft, 2).beam_state), c.after) << '"' << c.remainder << '"';
  }
}

// The three objects of an ending's bracket at `first`.
void ExpectBracket(const ConversionState& state, unsigned first, std::uint16_t start_x, std::uint16_t end_x, char digit,
                   const std::string& where) {
  const testing::RecordView hook = Object(state, first);
  EXPECT_EQ(hook.kind(), kind::kLine) << where;
  EXPECT_EQ(hook.glyph(), 157) << where;
  EXPECT_EQ(hook.x(), start_x) << where;
  EXPECT_EQ(hook.y(), kBaseline - 27) << where;
  EXPECT_EQ(hook.signed_word(8), 0) << where;
  EXPECT_EQ(hook.at(10), 246) << where;
  EXPECT_EQ(hook.at(11), 255) << where;

  const testing::RecordView top = Object(state, first + 1);
  EXPECT_EQ(top.kind(), kind::kLine) << where;
  EXPECT_EQ(top.glyph(), 157) << where;
  EXPECT_EQ(top.x(), start_x) << where;
  EXPECT_EQ(top.y(), kBaseline - 37) << where;
  EXPECT_EQ(top.signed_word(8), end_x - start_x) << where;
  EXPECT_EQ(top.signed_word(10), 0) << where;

  const testing::RecordView number = Object(state, first + 2);
  EXPECT_EQ(number.kind(), kind::kText) << where;
  EXPECT_EQ(number.glyph(), 157) << where;
  EXPECT_EQ(number.x(), start_x + 3) << where;
  EXPECT_EQ(number.y(), kBaseline - 34) << where;
  EXPECT_EQ(number.at(8), 1) << where;
  EXPECT_EQ(number.at(9), 2) << where;
  EXPECT_EQ(number.at(10), digit) << where;
  EXPECT_EQ(number.at(11), '.') << where;
  for (int at = 12; at < 22; ++at) EXPECT_EQ(number.at(at), 0) << where << " byte " << at;
}

TEST(PlaceBarLine, EndingClosedByTheNextBar) {
  struct Case {
    char opening_previous, opening_next;  // the bar that opens the ending
    char closing_previous, closing_next;
    char digit;
    std::uint8_t closing_style;
  };
  const Case cases[] = {
      {' ', '1', ' ', ' ', '1', 0},
      {':', '2', ' ', ']', '2', 5},
      {' ', '1', ':', '|', '1', 3},
      {':', '2', ':', ':', '2', 4},
  };
  for (const Case& c : cases) {
    ConversionState state = StaffState();
    state.scan.x_cursor = 120;
    unsigned counter = 3;
    Bar(state, c.opening_previous, c.opening_next, counter);  // at 3, x 120; cursor 144
    Note(state, 'A', "2", counter);                           // at 4; cursor 178
    Note(state, 'B', "", counter);                            // at 5; cursor 207
    Bar(state, c.closing_previous, c.closing_next, counter);
    const std::string where = std::string("ending ") + c.digit + " closed by style " + std::to_string(c.closing_style);
    ExpectBracket(state, 6, 120, 207, c.digit, where);
    const testing::RecordView bar = Object(state, 9);
    EXPECT_EQ(bar.kind(), kind::kBarLine) << where;
    EXPECT_EQ(bar.at(8), c.closing_style) << where;
    EXPECT_EQ(bar.x(), 207) << where;
    EXPECT_EQ(state.scan.ending_label, "") << where;
    EXPECT_EQ(counter, 10u) << where;
    EXPECT_EQ(state.scan.x_cursor, 231) << where;
  }
}

TEST(PlaceBarLine, BarThatOpensAnEndingClosesTheWaitingOne) {
  ConversionState state = StaffState();
  unsigned counter = 2;
  Bar(state, ' ', '1', counter);  // at 2, x 70
  Note(state, 'A', "", counter);  // at 3, x 94
  Bar(state, ':', '2', counter);  // bracket 4 to 6, bar at 7, x 123
  ExpectBracket(state, 4, 70, 123, '1', "first ending");
  EXPECT_EQ(Object(state, 7).at(8), 3);
  EXPECT_EQ(state.scan.ending_label, "2");
  EXPECT_EQ(state.scan.ending_start_x, 123);
  Note(state, 'B', "2", counter);  // at 8, x 147
  Bar(state, ' ', ']', counter);   // bracket 9 to 11 up to x 181
  ExpectBracket(state, 9, 123, 181, '2', "second ending");
  EXPECT_EQ(Object(state, 12).at(8), 5);
}

// Objects of a one-staff tune whose music stays short, so that x values
// stay where the scan put them.
std::vector<NwObject> ShortTune(const char* line) {
  const NwFile file = testing::ConvertToFile("", line);
  EXPECT_EQ(file.staves.size(), 1u) << line;
  return file.staves.empty() ? std::vector<NwObject>{} : file.staves[0].objects;
}

std::vector<NwObject> OfKind(const std::vector<NwObject>& objects, std::uint8_t object_kind) {
  std::vector<NwObject> found;
  for (const NwObject& object : objects) {
    if (object.kind() == object_kind) found.push_back(object);
  }
  return found;
}

TEST(Endings, WrittenInBracketsStartAtTheLastBar) {
  struct Case {
    const char* line;
    std::uint16_t start_x, end_x;
    char digit;
  };
  const Case cases[] = {
      // No key signature: music starts at 70; a bar is 24 wide, an eighth 29.
      {"A|B[2c|", 99, 181, '2'},  // bar at 99
      {"A|[1B|", 99, 152, '1'},
      {"[1A|", 70, 99, '1'},  // no bar before: where the music starts
      {"A|B|[1c|", 152, 205, '1'},
  };
  for (const Case& c : cases) {
    const std::vector<NwObject> objects = ShortTune(c.line);
    const std::vector<NwObject> lines = OfKind(objects, kind::kLine);
    const std::vector<NwObject> texts = OfKind(objects, kind::kText);
    ASSERT_EQ(lines.size(), 2u) << c.line;
    ASSERT_EQ(texts.size(), 1u) << c.line;
    EXPECT_EQ(lines[0].x, c.start_x) << c.line;
    EXPECT_EQ(testing::FieldsOf<NwLine>(lines[0]).dy, -10) << c.line;
    EXPECT_EQ(lines[1].x, c.start_x) << c.line;
    EXPECT_EQ(testing::FieldsOf<NwLine>(lines[1]).dx, c.end_x - c.start_x) << c.line;
    EXPECT_EQ(texts[0].x, c.start_x + 3) << c.line;
    EXPECT_EQ(testing::TextOf(texts[0]), std::string(1, c.digit) + ".") << c.line;
  }
}

TEST(Endings, ReplacedWithoutABracket) {
  // The [2 takes over the waiting first ending: one bracket, from the last bar.
  const std::vector<NwObject> objects = ShortTune("A|1B[2c|");
  const std::vector<NwObject> lines = OfKind(objects, kind::kLine);
  const std::vector<NwObject> texts = OfKind(objects, kind::kText);
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(lines[0].x, 99);
  EXPECT_EQ(testing::FieldsOf<NwLine>(lines[1]).dx, 181 - 99);
  EXPECT_EQ(testing::TextOf(texts[0]), "2.");
}

TEST(Endings, DroppedAtTheLineEnd) {
  const NwFile file = testing::ConvertToFile("", "A|1B\nc|d|\n[2e\nf|");
  ASSERT_EQ(file.staves.size(), 4u);
  for (std::size_t k = 0; k < file.staves.size(); ++k) {
    for (const testing::RecordView& object : testing::Records(file.staves[k], static_cast<unsigned>(k + 1))) {
      EXPECT_NE(object.kind(), kind::kLine) << "staff " << int(object.staff()) << " index " << int(object.index());
      EXPECT_NE(object.kind(), kind::kText) << "staff " << int(object.staff()) << " index " << int(object.index());
    }
  }
}

TEST(PlaceBarLine, ObjectsPastTheLastIndexAreCountedNotStored) {
  ConversionState state = StaffState();
  state.scan.ending_label = "1";
  state.scan.ending_start_x = 70;
  state.scan.x_cursor = 100;
  unsigned counter = 254;
  Bar(state, ' ', ' ', counter);  // hook 254, top line 255, number 256, bar 257
  EXPECT_EQ(Object(state, 254).kind(), kind::kLine);
  EXPECT_EQ(Object(state, 255).kind(), kind::kLine);
  EXPECT_EQ(counter, 258u);
  EXPECT_EQ(state.scan.ending_label, "");
  EXPECT_EQ(state.scan.x_cursor, 124);
}

TEST(LastBarLineX, LastBarBeforeTheIndex) {
  ConversionState state = StaffState();
  EXPECT_EQ(LastBarLineX(state, 2), 70);
  EXPECT_EQ(LastBarLineX(state, 1), 70);
  unsigned counter = 2;
  Note(state, 'A', "", counter);  // 2, x 70
  Bar(state, ' ', ' ', counter);  // 3, x 99
  Note(state, 'A', "", counter);  // 4, x 123
  Bar(state, ' ', ' ', counter);  // 5, x 152
  Note(state, 'A', "", counter);  // 6
  struct Case {
    unsigned index;
    std::uint16_t x;
  };
  const Case cases[] = {{3, 70}, {4, 99}, {5, 99}, {6, 152}, {7, 152}, {300, 152}};
  for (const Case& c : cases) EXPECT_EQ(LastBarLineX(state, c.index), c.x) << c.index;
}

}  // namespace
}  // namespace stavix
