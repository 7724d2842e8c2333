/*
 * Checks how the lines of a tune body are sorted into staves, fields, lines to pass over and the
 * end of the body, first line by line and then through the passes that depend on it. The caller
 * owns the text block flag and hands it to every ClassifyBodyLine call, so lines must be
 * classified in input order. The counting tests run the tune search, the header reader and the
 * staff count on one shared input, and then look at where the count left it. The last test
 * compares the staves of a whole conversion with the lines that should count.
 */
#include "abc/body_lines.h"

#include <gtest/gtest.h>

#include <string>

#include "abc/tune_header.h"
#include "abc/tune_search.h"
#include "core/fatal_error.h"
#include "support/conversion.h"
#include "support/record_view.h"

namespace stavix {
namespace {

using testing::Tune;

// Gives the kinds as words, so that a failed comparison prints "staff" instead of a bare number.
// The return after the switch serves values outside the four enumerators.
const char* KindName(BodyLine kind) {
  switch (kind) {
    case BodyLine::kEnd:
      return "end";
    case BodyLine::kPassOver:
      return "pass over";
    case BodyLine::kField:
      return "field";
    case BodyLine::kStaff:
      return "staff";
  }
  return "?";
}

TEST(BodyLines, Classification) {
  struct Case {
    const char* line;
    BodyLine kind;
    const char* content;  // for fields and staves: the line without outer blanks and comment
  };
  // Outer blanks go, but a blank in front of a comment stays: "M:3/4 % waltz" yields "M:3/4 " and
  // "a %x" yields "a ". The colon decides between field and music: "d:|" is passed over, while
  // "def|" is a staff. A digit before the colon makes no field, so "1:" is a staff.
  const Case cases[] = {
      // The body ends at an empty or blank line or at the next tune.
      {"", BodyLine::kEnd, ""},
      {"     ", BodyLine::kEnd, ""},
      {" \t ", BodyLine::kEnd, ""},
      {"X:2", BodyLine::kEnd, ""},
      {"x:2", BodyLine::kEnd, ""},
      {"  X:2 % next tune", BodyLine::kEnd, ""},
      // Comment-only lines.
      {"%c", BodyLine::kPassOver, ""},
      {"%", BodyLine::kPassOver, ""},
      {"   % a comment", BodyLine::kPassOver, ""},
      // One character is music, also before a comment.
      {"|", BodyLine::kStaff, "|"},
      {"a", BodyLine::kStaff, "a"},
      {"   a   ", BodyLine::kStaff, "a"},
      {"a%b", BodyLine::kStaff, "a"},
      {"K", BodyLine::kStaff, "K"},
      // The fields that shape the staves, in either case.
      {"K:D", BodyLine::kField, "K:D"},
      {"k:D", BodyLine::kField, "k:D"},
      {"L:1/16", BodyLine::kField, "L:1/16"},
      {"M:3/4 % waltz", BodyLine::kField, "M:3/4 "},
      {"m:3/4", BodyLine::kField, "m:3/4"},
      {"  Q:1/4=100  ", BodyLine::kField, "Q:1/4=100"},
      {"S:bass", BodyLine::kField, "S:bass"},
      {"s:bass", BodyLine::kField, "s:bass"},
      // Without its colon the letter begins music: S and M are decorations
      // (segno, lower mordent), and the bars after them are the staff's.
      {"K D", BodyLine::kStaff, "K D"},
      {"S|:c BAG | F4 :|", BodyLine::kStaff, "S|:c BAG | F4 :|"},
      {"Mc2 Ld2|", BodyLine::kStaff, "Mc2 Ld2|"},
      {"Q|abc|", BodyLine::kStaff, "Q|abc|"},
      {"L c|", BodyLine::kStaff, "L c|"},
      // Other field lines are passed over: lyrics, words, titles, parts, notes, remarks.
      {"w:la la", BodyLine::kPassOver, ""},
      {"W:words", BodyLine::kPassOver, ""},
      {"T:Part two", BodyLine::kPassOver, ""},
      {"P:A", BodyLine::kPassOver, ""},
      {"N:note", BodyLine::kPassOver, ""},
      {"r:remark", BodyLine::kPassOver, ""},
      {"h:x", BodyLine::kPassOver, ""},
      {"  Z:someone", BodyLine::kPassOver, ""},
      // A field line going on from the one before it (words, mostly).
      {"+:la la", BodyLine::kPassOver, ""},
      // Every letter and colon is a field, a note or rest letter too: a
      // decoration line is no staff.
      {"d: * * !mf!", BodyLine::kPassOver, ""},
      {"d:|", BodyLine::kPassOver, ""},
      {"a:b", BodyLine::kPassOver, ""},
      {"g:|", BodyLine::kPassOver, ""},
      {"z:|", BodyLine::kPassOver, ""},
      {"abc|", BodyLine::kStaff, "abc|"},
      {"  def|  ", BodyLine::kStaff, "def|"},
      {"abc| % comment", BodyLine::kStaff, "abc| "},
      {"a %x", BodyLine::kStaff, "a "},
      {"|:GAB:|", BodyLine::kStaff, "|:GAB:|"},
      {"\"Am\"abc", BodyLine::kStaff, "\"Am\"abc"},
      {"[K:D] abc", BodyLine::kStaff, "[K:D] abc"},
      {"Tabc", BodyLine::kStaff, "Tabc"},
      {"1:", BodyLine::kStaff, "1:"},
  };
  for (const Case& c : cases) {
    Text content;
    // Each row stands alone, so the flag starts anew; one left set by an earlier row would turn
    // the next line into text.
    bool in_text_block = false;
    const BodyLine kind = ClassifyBodyLine(c.line, content, in_text_block);
    EXPECT_STREQ(KindName(kind), KindName(c.kind)) << '"' << c.line << '"';
    // The content is compared just for the two kinds that carry one; for the others the table's
    // empty string is only a filler.
    if (kind == BodyLine::kField || kind == BodyLine::kStaff) {
      EXPECT_EQ(content.str(), c.content) << '"' << c.line << '"';
    }
  }
}

TEST(BodyLines, TextBlocksAreReadOver) {
  // kinds[k] is the expected kind of lines[k]. The loop runs over lines, so kinds must be at least
  // as long.
  struct Case {
    const char* name;
    std::vector<const char*> lines;
    std::vector<BodyLine> kinds;
  };
  using enum BodyLine;
  // Inside a block an empty line or an X: line does not end the body. In the second case the last
  // "" comes after %%endtext and does end it. The %%endtext line still belongs to the block, and
  // the line after it is judged as usual again.
  const Case cases[] = {
      {"a text block between staves",
       {"abc|", "%%begintext", "Some words", "abc def|", "", "K:G", "%%endtext", "def|"},
       {kStaff, kPassOver, kPassOver, kPassOver, kPassOver, kPassOver, kPassOver, kStaff}},
      {"with an argument, and blanks before it",
       {" %%begintext justify", "g|", "  %%endtext", "g|", ""},
       {kPassOver, kPassOver, kPassOver, kStaff, kEnd}},
      {"a line that looks like a field is text, an X: line too",
       {"%%begintext", "X: marks the spot", "K:D", "%%endtext", "abc|", "X:2"},
       {kPassOver, kPassOver, kPassOver, kPassOver, kStaff, kEnd}},
      {"a block left open runs to the end of the input",
       {"%%begintext", "text", "", "X:2", "T:Two", "abc|"},
       {kPassOver, kPassOver, kPassOver, kPassOver, kPassOver, kPassOver}},
      {"a comment that is no text block", {"%%text a line", "abc|", ""}, {kPassOver, kStaff, kEnd}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One flag serves all lines of a case: %%begintext sets it for the lines after it, and
    // %%endtext clears it.
    bool in_text_block = false;
    for (std::size_t k = 0; k < c.lines.size(); ++k) {
      Text content;
      EXPECT_STREQ(KindName(ClassifyBodyLine(c.lines[k], content, in_text_block)), KindName(c.kinds[k])) << c.lines[k];
    }
  }
}

TEST(BodyLines, FieldValue) {
  struct Case {
    const char* line;
    const char* value;
  };
  // The value loses the letter with its colon, the comment and every blank, inner ones too: "L: 1
  // / 16 " gives "1/16". Text without a colon is returned whole, less its blanks, so "K" stays
  // "K".
  const Case cases[] = {
      {"K: G maj % x", "Gmaj"},
      {"M:6/8", "6/8"},
      {"L: 1 / 16 ", "1/16"},
      {"Q:1/4=100", "1/4=100"},
      {"K:", ""},
      {"K:%x", ""},
      {"K", "K"},
      {" K ", "K"},
      {"", ""},
      {"%x", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FieldValue(Text(c.line)).str(), c.value) << '"' << c.line << '"';
}

struct Count {
  std::uint8_t staff_count = 0;
  std::string first_body_line;  // where the count pass leaves the input
};

// Reads the header of tune 1 and counts its staff lines.
Count CountStavesOf(std::string_view abc) {
  ConversionState state;
  state.header.reference_number = 1;
  MemorySource source(abc);
  AbcReader input(source);
  FindTune(state.header.reference_number, input);
  ReadTuneHeader(state.header, state.words.words_lines, input);
  const unsigned lines = CountStaffLines(state.header, input);
  // This read shows that the count put the input back to the first body line, where a second pass
  // can begin. The cast would turn 256 into 0, so it relies on CountStaffLines stopping the run
  // before that.
  return {static_cast<std::uint8_t>(lines), std::string(ReadLine(input))};
}

TEST(BodyLines, CountPass) {
  struct Case {
    const char* name;
    std::string abc;
    int staff_count;
    const char* first_body_line;
  };
  // In the first row "abc|" and " def|" count, and the empty line ends the body before "ga|", so
  // the result is 2. A lone "|" is a staff too, which makes 4 in the row with the closing bar
  // line. When nothing or an empty line follows the header, the count is 0 and the next read
  // yields "".
  const Case cases[] = {
      {"comments, fields, lyrics", Tune("K:G", "%c\nM:3/4\nabc|\nw:la la\n def|\n\nga|\n"), 2, "%c"},
      {"words between staves", Tune("K:G", "abc|\nW:words\ndef|\n"), 2, "abc|"},
      {"a lower-case field first", Tune("K:G", "m:3/4\nabc|\ndef|\n\n"), 2, "m:3/4"},
      {"a late title", "X:1\nK:G\nT:Late\nabc|\n", 1, "T:Late"},
      {"the next tune ends the body", Tune("K:G", "abc|\nX:2\ndef|\n"), 1, "abc|"},
      {"one character before a comment", Tune("K:G", "a%x\nabc|\n"), 2, "a%x"},
      {"a closing bar line alone", Tune("K:G", "abc\n|\ndef|\n%\nga|\n\nX:2\n"), 4, "abc"},
      {"a decoration line", Tune("K:G", "abc|\nd: * * !mf!\n"), 1, "abc|"},
      {"a music line that starts with S", Tune("K:G", "S|:c BAG | F4 :|\n"), 1, "S|:c BAG | F4 :|"},
      {"no body", Tune("K:G", ""), 0, ""},
      {"an empty line after the header", Tune("K:G", "\nabc|\n"), 0, ""},
      {"a comment in the header", Tune("T:Tune\n% database\nK:G", "abc|\ndef|\n"), 2, "abc|"},
      {"a header without K:", Tune("T:Tune", "abc|\ndef|\n"), 2, "abc|"},
      {"no line end after the last line", "X:1\nK:G\nabc|\ndef|", 2, "abc|"},
      {"CR LF lines", "X:1\r\nK:G\r\nabc|\r\nw:la\r\ndef|\r\n\r\nX:2\r\n", 2, "abc|"},
      {"CR lines", "X:1\rK:G\rabc|\rw:la\rdef|\r\rX:2\r", 2, "abc|"},
      {"Ctrl-Z",
       "X:1\nK:G\nabc|\ndef|\x1A"
       "ga|\n",
       2, "abc|"},
      {"a text block", Tune("K:G", "abc|\n%%begintext\nwords\n\nmore words\n%%endtext\ndef|\n"), 2, "abc|"},
      {"a text block left open to the end", Tune("K:G", "abc|\n%%begintext\nwords\n\n"), 1, "abc|"},
      {"a text block in the header", "X:1\nT:Tune\n%%begintext\nK:D\n\n%%endtext\nK:G\nabc|\n", 1, "abc|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Count count = CountStavesOf(c.abc);
    EXPECT_EQ(count.staff_count, c.staff_count);
    EXPECT_EQ(count.first_body_line, c.first_body_line);
  }
}

TEST(BodyLines, MoreThan255StavesStop) {
  std::string body;
  // The w: lines in between must not count, or the limit would be reached after half of the
  // staves.
  for (int i = 0; i < 255; ++i) body += "abc|\nw:la\n";
  EXPECT_EQ(CountStavesOf(Tune("K:G", body)).staff_count, 255);
  // One more line makes 256 staves, the first count that has to stop the run.
  body += "def|\n";
  try {
    CountStavesOf("X:1\nK:G\n" + body);
    ADD_FAILURE() << "256 staves were counted";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.message, "Too many staves in song #1.");
  }
}

// The count pass and the conversion loop read the body alike: every counted
// line becomes a staff, and no other line does.
TEST(BodyLines, EveryCountedLineIsConverted) {
  // Of the ten body lines, "abc|", "def|" and "S|:d:|" are staves. The m: and K: lines are fields,
  // and the lyrics, title, part, comment and decoration lines are passed over.
  const MemoryRun run =
      testing::Convert(Tune("K:G", "m:3/4\nabc|\nw:la la\nT:Part two\nP:B\n%c\nK:D\ndef|\nd: * !mf!\nS|:d:|\n"));
  const NwFile file = testing::ReadSuccessfulRun(run);
  ASSERT_EQ(file.staves.size(), 3);
  ASSERT_EQ(file.staves.size(), 3u);
  // A staff without objects would mean that a line was counted but its music was never converted.
  for (const NwStaff& staff : file.staves) EXPECT_GT(staff.objects.size(), 0);
  EXPECT_NE(run.console.find("Writing objects...Done\n"), std::string::npos) << run.console;
}

}  // namespace
}  // namespace stavix
