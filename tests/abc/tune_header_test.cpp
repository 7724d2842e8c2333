/*
 * Reads tune headers from ABC text held in memory and checks the stored fields, the line at which
 * the header ends, and the summary printed of it. Nearly all tests go through ReadHeaderOf, which
 * finds tune 1, reads its header, makes the summary and then goes back to the body. These steps
 * share one input and one header, so each depends on what the step before left there. ReorderTitle
 * is also tested directly.
 */
#include "abc/tune_header.h"

#include <gtest/gtest.h>

#include <string>

#include "abc/body_lines.h"
#include "abc/tune_search.h"
#include "driver/driver.h"
#include "support/conversion.h"

namespace stavix {
namespace {

using testing::Tune;

// Everything a test may look at after one header pass.
struct Header {
  ConversionState state;
  std::string console;          // what the program prints of the header pass
  std::string first_body_line;  // the line a rewind to the body reads first
};

// Finds tune 1 of `abc` and reads its header.
Header ReadHeaderOf(std::string_view abc) {
  Header header;
  // Set before FindTune, which gets the wanted number from this field. Text passed in therefore
  // needs a tune with number 1.
  header.state.header.reference_number = 1;
  MemorySource source(abc);
  AbcReader input(source);
  FindTune(header.state.header.reference_number, input);
  // Goes on from where FindTune left the input, so it cannot be called before it.
  ReadTuneHeader(header.state.header, header.state.words.words_lines, input);
  TuneFileRun run;
  run.step = TuneStep::kLines;
  // Made after the header has been read, as the summary is drawn from its fields.
  header.console = StepsText(run, TuneStart::kAfterXLine, header.state.header);
  // Reading the header may already have taken the line that ended it. Going back puts the input at
  // the start of the body, so that line can be read again as music.
  RewindToBody(header.state.header, input);
  header.first_body_line = ReadLine(input);
  return header;
}

TEST(TuneHeader, CollectsEveryField) {
  const Header header =
      ReadHeaderOf(Tune("T:Kesh, The\nC:Trad.\nO:Ireland\nR:jig\nL:1/8\nM:6/8\nQ:1/4=120\nS:bass\nK:G", "GAG|"));
  const ConversionState& s = header.state;
  EXPECT_EQ(s.header.title, "The Kesh");
  // An ASSERT, because the next line reads the first composer.
  ASSERT_EQ(s.header.composer_count, 1u);
  EXPECT_EQ(s.header.composers[0], "Trad.");
  EXPECT_EQ(s.header.origin, "Ireland");
  EXPECT_EQ(s.header.rhythm, "Jig");
  EXPECT_EQ(s.header.length_field, "1/8");
  EXPECT_EQ(s.header.meter_field, "6/8");
  EXPECT_EQ(s.header.tempo_field, "1/4=120");
  EXPECT_EQ(s.header.clef_field, "bass");
  EXPECT_EQ(s.header.key_field, "G");
  // The S: field is only stored as text at this stage; the shift of the clef is still 0 after the
  // header pass, even with "bass" written.
  EXPECT_EQ(s.scan.clef_shift, 0);
  EXPECT_EQ(header.first_body_line, "GAG|");
}

TEST(TuneHeader, FieldValues) {
  struct Case {
    const char* header;
    // A pointer to the member, so that each row can name the one field it checks and a single loop
    // serves them all.
    Text TuneHeader::*field;
    const char* value;
  };
  // Key, meter and clef keep 10 characters, the rhythm 20. The rhythm's first letter becomes a
  // capital and the others small, so "DOUBLE jig" is stored as "Double jig". A comment is cut off
  // together with the blanks before it. For a repeated field the last one counts, but for T: the
  // first that is not empty.
  const Case cases[] = {
      {"K:G mixolydian", &TuneHeader::key_field, "G mixolydi"},
      {"M:1234567890123", &TuneHeader::meter_field, "1234567890"},
      {"L:1/8 % unit", &TuneHeader::length_field, "1/8"},
      {"Q:  1/4 = 120  ", &TuneHeader::tempo_field, "1/4 = 120"},
      {"S:treble clef 8vb", &TuneHeader::clef_field, "treble cle"},
      {"R:DOUBLE jig", &TuneHeader::rhythm, "Double jig"},
      {"R:Slip jig and hornpipe mix", &TuneHeader::rhythm, "Slip jig and hornpip"},
      {"r:  reel  % fast", &TuneHeader::rhythm, "Reel"},
      {"R:2/4 MARCH", &TuneHeader::rhythm, "2/4 march"},
      {"T:  The   Title  % comment", &TuneHeader::title, "The   Title"},
      {"t:lower case letter", &TuneHeader::title, "lower case letter"},
      {"T:\nT:Second", &TuneHeader::title, "Second"},
      {"T:  % nothing\nT:Second", &TuneHeader::title, "Second"},
      {"T:First\nT:Second", &TuneHeader::title, "First"},
      {"O:First\nO:Last", &TuneHeader::origin, "Last"},
      {"M:6/8\nM:3/4", &TuneHeader::meter_field, "3/4"},
      // An empty K: field is ignored, so the header goes on.
      {"K:\nM:3/4\nK:D", &TuneHeader::meter_field, "3/4"},
      {"K: % none\nK:D", &TuneHeader::key_field, "D"},
      {"W:words\nN:notes\nZ:someone\nM:2/4", &TuneHeader::meter_field, "2/4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    const Header header = ReadHeaderOf(Tune(c.header, "abc|"));
    // The inner parentheses are needed: a call binds tighter than .*, so without them str() would
    // be applied to the pointer.
    EXPECT_EQ((header.state.header.*c.field).str(), c.value);
    // Whatever was cut or ignored, the header must still end right before the music.
    EXPECT_EQ(header.first_body_line, "abc|");
  }
}

TEST(TuneHeader, LongCreditsKeep255Characters) {
  const std::string composer(300, 'c');
  const Header header = ReadHeaderOf(Tune("C:" + composer, ""));
  // The line itself is cut to 255 characters, two of which are "C:".
  EXPECT_EQ(header.state.header.composers[0].str(), composer.substr(0, 253));
}

// Every C: line is kept, in its order (16 of them at most); an empty one is
// no line.
TEST(TuneHeader, EveryComposerLine) {
  struct Case {
    const char* header;
    std::vector<std::string> composers;
  };
  // One of the rows below points into this string through c_str(), so it has to be complete before
  // the table is made and stay unchanged while the table is in use.
  std::string seventeen;
  std::vector<std::string> sixteen;
  for (int k = 1; k <= 17; ++k) {
    seventeen += "C:c" + std::to_string(k) + "\n";
    // The seventeenth line goes into the input but not into the expected list, as there is room
    // for 16 and the surplus is dropped.
    if (k <= 16) sixteen.push_back("c" + std::to_string(k));
  }
  const Case cases[] = {
      {"C:First\nC:Last", {"First", "Last"}}, {"C:Trad.\nO:Ireland\nC:arr. Someone", {"Trad.", "arr. Someone"}},
      {"C:\nC:  Only  ", {"Only"}},           {"T:No composer", {}},
      {seventeen.c_str(), sixteen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    const Header header = ReadHeaderOf(Tune(c.header, "abc|"));
    std::vector<std::string> composers;
    // Runs to the count and not over the whole array, as places past it hold no line.
    for (std::size_t k = 0; k < header.state.header.composer_count; ++k) {
      composers.push_back(header.state.header.composers[k].str());
    }
    EXPECT_EQ(composers, c.composers);
  }
}

TEST(TuneHeader, WhereTheHeaderEnds) {
  struct Case {
    const char* name;
    std::string abc;
    const char* title;
    const char* meter;
    const char* key;
    const char* first_body_line;
  };
  // The line that ends a header is the body's first line, unless it is the K: line, which still
  // belongs to the header: " M:6/8" is read again as body, while after "K:G" the body starts with
  // "T:Late". The empty values show that nothing past the end was stored. At the end of the input
  // or a Ctrl-Z the first body line is empty.
  const Case cases[] = {
      {"at the K: line", "X:1\nK:G\nT:Late\nabc|\n", "", "", "G", "T:Late"},
      {"at a lower-case k: line", "X:1\nk:G\nM:3/4\n", "", "", "G", "M:3/4"},
      {"comment lines are read over", "X:1\nT:Tune\n% Nottingham Music Database\nM:6/8\n%\nK:G\nabc|\n", "Tune", "6/8",
       "G", "abc|"},
      {"a leading blank ends it", "X:1\nT:Tune\n M:6/8\nK:G\n", "Tune", "", "", " M:6/8"},
      {"a blank comment ends it", "X:1\nT:Tune\n % x\nK:G\n", "Tune", "", "", " % x"},
      {"an empty line ends it", "X:1\nT:Tune\n\nK:G\n", "Tune", "", "", ""},
      {"no ':' second ends it", "X:1\nT:Tune\nabc|\nK:G\n", "Tune", "", "", "abc|"},
      {"one character ends it", "X:1\nT:Tune\nK\nK:G\n", "Tune", "", "", "K"},
      {"the end of the input ends it", "X:1\nT:Tune\nM:2/4", "Tune", "2/4", "", ""},
      {"a Ctrl-Z ends it",
       "X:1\nT:Tune\x1A"
       "M:2/4\nK:G\n",
       "Tune", "", "", ""},
      {"CR LF lines", "X:1\r\nT:Tune\r\n%c\r\nM:6/8\r\nK:G\r\nabc|\r\n", "Tune", "6/8", "G", "abc|"},
      {"CR lines", "X:1\rT:Tune\r%c\rM:6/8\rK:G\rabc|\r", "Tune", "6/8", "G", "abc|"},
      {"with tunes before it", "X:2\nT:Other\nK:D\nabc|\n\nX:1\nT:Tune\nK:G\ndef|\n", "Tune", "", "G", "def|"},
      {"the next tune's X: line ends it", "X:1\nT:Tune\nX:2\nT:Next\nM:6/8\nK:D\nabc|\n", "Tune", "", "", "X:2"},
      {"a lower-case x: line too", "X:1\nT:Tune\nx:2\nK:D\n", "Tune", "", "", "x:2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // These texts are written out in full, X: line included, because the line ends and the X:
    // lines are themselves under test.
    const Header header = ReadHeaderOf(c.abc);
    EXPECT_EQ(header.state.header.title.str(), c.title);
    EXPECT_EQ(header.state.header.meter_field.str(), c.meter);
    EXPECT_EQ(header.state.header.key_field.str(), c.key);
    EXPECT_EQ(header.first_body_line, c.first_body_line);
  }
}

TEST(TuneHeader, TitleReordering) {
  struct Case {
    const char* title;
    const char* reordered;
  };
  // Only the piece after the last comma can be the article, so "Kesh, Old, The" becomes "The Kesh,
  // Old". It keeps its own case, and it has to be a whole word, which "Theme" is not. An article
  // ending in an apostrophe or a hyphen is joined without a blank, as in "L'Amour".
  const Case cases[] = {
      // A trailing article is turned round, in any of the collections' languages and cases.
      {"Kesh, The", "The Kesh"},
      {"Bonne Chanson, La", "La Bonne Chanson"},
      {"Kesh  ,  The", "The Kesh"},
      {"Humours of Bandon, the", "the Humours of Bandon"},
      {"Amour, L'", "L'Amour"},
      {"Seanduine, An t-", "An t-Seanduine"},
      {"Rose, Die", "Die Rose"},
      {"Kesh, Old, The", "The Kesh, Old"},
      {", The", "The"},
      // Any other title stays as written.
      {"God rest you, merry gentlemen", "God rest you, merry gentlemen"},
      {"Love, Port and Sherry", "Love, Port and Sherry"},
      {"North Skelton 1, v 1", "North Skelton 1, v 1"},
      {"Oh Dear, What Can The Matter Be", "Oh Dear, What Can The Matter Be"},
      {"The, Kesh", "The, Kesh"},
      {"Kesh, Theme", "Kesh, Theme"},
      {"Kesh,", "Kesh,"},
      {",", ","},
      {"The Kesh", "The Kesh"},
      {"", ""},
  };
  // The quotes in the message make an empty title and blanks at its ends visible.
  for (const Case& c : cases) EXPECT_EQ(ReorderTitle(Text(c.title)).str(), c.reordered) << '"' << c.title << '"';
}

TEST(TuneHeader, Summary) {
  struct Case {
    const char* header;
    const char* summary;
  };
  // The summary has its own order: the composer comes before the rhythm even where R: was written
  // first. Fields without a value get no line, so a header with only M: and K: leaves just the
  // heading and two empty lines.
  const Case cases[] = {
      {"T:Kesh, The\nC:Trad.\nO:Ireland\nR:JIG\nK:G",
       "Reading ABC song information...\n"
       "\n"
       "     Title: The Kesh\n"
       "  Composer: Trad.\n"
       "    Origin: Ireland\n"
       "    Rhythm: Jig\n"
       "\n"},
      {"R:reel\nC:Someone\nK:G",
       "Reading ABC song information...\n"
       "\n"
       "  Composer: Someone\n"
       "    Rhythm: Reel\n"
       "\n"},
      {"M:6/8\nK:G", "Reading ABC song information...\n\n\n"},
      // Every C: line, as the page shows every one.
      {"T:Reel\nC:Trad.\nC:arr. Lee\nK:G",
       "Reading ABC song information...\n"
       "\n"
       "     Title: Reel\n"
       "  Composer: Trad.\n"
       "  Composer: arr. Lee\n"
       "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    // Compared character by character, so the widths of the labels and the closing empty line
    // count as well.
    EXPECT_EQ(ReadHeaderOf(Tune(c.header, "abc|")).console, c.summary);
  }
}

}  // namespace
}  // namespace stavix
