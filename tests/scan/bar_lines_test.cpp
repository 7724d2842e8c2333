#include "scan/bar_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// An ending goes on over a line end, and its bracket with it: each staff's
// piece of it ends where the staff's music does, and the next begins where
// the next staff's music starts; a new ending ends the one before.
TEST(Endings, GoOnOverTheLineEnd) {
  const NwFile file = testing::ConvertToFile("", "A|1B\nc|d|\n[2e\nf|");
  ASSERT_EQ(file.staves.size(), 4u);
  struct Piece {
    int start, end;  // x of the bracket's line, as the page holds it
    const char* number;
  };
  // The first two staves are stretched to the page (the first's bracket drawn
  // back from its end); the music starts at 70, an eighth is 29 wide.
  const Piece pieces[] = {{490, 955, "1."}, {70, 955, ""}, {70, 78, "2."}, {70, 99, ""}};
  for (std::size_t k = 0; k < file.staves.size(); ++k) {
    SCOPED_TRACE("staff " + std::to_string(k + 1));
    int start = 0;
    int end = 0;
    std::string number;
    for (const NwObject& o : file.staves[k].objects) {
      if (const NwLine* line = o.As<NwLine>(); line != nullptr && line->dy == 0) {
        start = std::min(o.x + line->dx, static_cast<int>(o.x));
        end = std::max(o.x + line->dx, static_cast<int>(o.x));
      }
      if (o.As<NwText>() != nullptr) number = testing::TextOf(o);
    }
    EXPECT_EQ(start, pieces[k].start);
    EXPECT_EQ(end, pieces[k].end);
    EXPECT_EQ(number, pieces[k].number);
  }
}

// The brackets of a staff as the bars they span: "N.:a-b", from bar line a
// to bar line b (counted from 1 on the staff; 0 where the staff's music
// starts, "end" where its last note ends).
std::string Brackets(const NwStaff& staff) {
  std::vector<int> bar_xs;
  for (const NwObject& o : staff.objects) {
    if (o.As<NwBarLine>() != nullptr) bar_xs.push_back(o.signed_x());
  }
  // A single bar line that ends a stretched staff stands a little right of the page's edge.
  auto bar_at = [&](int x) {
    for (std::size_t k = 0; k < bar_xs.size(); ++k) {
      if (x <= bar_xs[k] && x >= bar_xs[k] - 3) return std::to_string(k + 1);
    }
    return x <= 102 ? std::string("0") : std::string("end");
  };
  std::string brackets;
  for (const NwObject& o : staff.objects) {
    const NwLine* line = o.As<NwLine>();
    if (line == nullptr || line->dy != 0 || o.signed_y() != staff.baseline - 37) continue;
    const int from = std::min<int>(o.signed_x(), o.signed_x() + line->dx);
    const int to = std::max<int>(o.signed_x(), o.signed_x() + line->dx);
    // Its number, when it has one: the nearest right of its start.
    std::string number;
    int number_x = 0;
    const bool hooked = std::any_of(staff.objects.begin(), staff.objects.end(), [&](const NwObject& hook) {
      return hook.As<NwLine>() != nullptr && hook.As<NwLine>()->dy == -10 && hook.signed_x() == from;
    });
    for (const NwObject& text : staff.objects) {
      const int x = text.signed_x();
      if (!hooked || text.As<NwText>() == nullptr || text.signed_y() != staff.baseline - 34 || x <= from) continue;
      if (number.empty() || x < number_x) {
        number = testing::TextOf(text);
        number_x = x;
      }
    }
    brackets += (brackets.empty() ? "" : " ") + number + ":" + bar_at(from) + "-" + bar_at(to);
  }
  return brackets;
}

// An ending's bracket spans the whole ending: to the repeat sign, the next
// ending, or another bar line that is not a single one; over a line end too.
// The last ending of a repeat, after its repeat sign, closes at the first bar
// line from the end of its line on.
TEST(Endings, TheBracketSpansTheWholeEnding) {
  struct Case {
    const char* body;
    std::vector<std::string> staves;  // the brackets of each staff
  };
  const Case cases[] = {
      {"|:CDEF|1 GABc|c4:|2 cBAG|C4|]", {"1.:2-4 2.:4-6"}},
      {"|1 A|B:|2 c|d||", {"1.:1-3 2.:3-5"}},
      {"|1 A|B|c:|", {"1.:1-4"}},
      {"|1 A|B|:c|", {"1.:1-3"}},
      {"|1 A|B::c|", {"1.:1-3"}},
      {"|1 A|B|]", {"1.:1-3"}},
      {"|1 A|B||c|", {"1.:1-3"}},
      {"A[1 B|c:|[2 d|e|]", {"1.:0-2 2.:2-4"}},
      // A bar that opens an ending closes the one before.
      {"|1 A|B|2 c|d|", {"1.:1-3 2.:3-5"}},
      // One bar long, as before.
      {"|1 A:|2 B|]", {"1.:1-2 2.:2-3"}},
      // A first ending goes on over the line end, to its repeat sign.
      {"|1 A|B|\nc|d:|", {"1.:1-3", ":0-2"}},
      {"|1 A|B\nc d:|", {"1.:1-end", ":0-1"}},
      {"A|1 B\n|c:|", {"1.:1-end", ":1-2"}},  // the next staff's first bar line stands where its music starts
      // The last ending closes at its line's last bar line, or at the first
      // bar line of the next line.
      {"F A:|2 B|c|\nd|e||", {"2.:1-3", ""}},
      {"F A:|2 B c\nd|e||", {"2.:1-end", ":0-1"}},
      {"F A:|2 B c\n|d|e||", {"2.:1-end", ""}},
      {"F A:|[2 B|c|\nd|e||", {"2.:1-3", ""}},
      // Written at the end of a line, it starts with the next line's music.
      {"F A:|2\nB|c|", {"", "2.:0-1"}},
      {"A|1\nB|c:|", {"", "1.:0-2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const NwFile file = testing::ConvertToFile("L:1/4\nK:C", c.body);
    ASSERT_EQ(file.staves.size(), c.staves.size());
    for (std::size_t k = 0; k < c.staves.size(); ++k) EXPECT_EQ(Brackets(file.staves[k]), c.staves[k]) << k + 1;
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
