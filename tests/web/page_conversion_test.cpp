// The browser page's C++ side: its tune list reads headers as the converter
// does, and its conversions give exactly what the stavix program gives.
#include "web/page_conversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/collection_report.h"
#include "driver/memory_run.h"
#include "nwfile/nw_reader.h"
#include "support/conversion.h"
#include "support/nw_files.h"

namespace stavix::web {
namespace {

// A view, not a copy: the text has to outlive the span.
std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// What one X: line should give. Lines count from 1 over the whole file, and number is empty when
// the X: line holds none.
struct ExpectedEntry {
  std::uint64_t line;
  std::optional<ReferenceNumber> number;
  std::string title;
  std::string meter;
  std::string key;
};

// The name becomes part of the test's name, so it may hold only letters and digits and must not
// repeat.
struct ListCase {
  const char* name;
  std::string abc;
  std::vector<ExpectedEntry> tunes;
};

class ListTunesTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListTunesTest, ListsEveryXLineWithItsHeader) {
  const std::vector<TuneEntry> tunes = ListTunes(Bytes(GetParam().abc));
  // Stops the test here on a wrong count, because the loop uses the same index for both lists.
  ASSERT_EQ(tunes.size(), GetParam().tunes.size());
  for (std::size_t i = 0; i < tunes.size(); ++i) {
    SCOPED_TRACE(i);
    const ExpectedEntry& expected = GetParam().tunes[i];
    EXPECT_EQ(tunes[i].line, expected.line);
    EXPECT_EQ(tunes[i].number, expected.number);
    EXPECT_EQ(tunes[i].title, expected.title);
    EXPECT_EQ(tunes[i].meter, expected.meter);
    EXPECT_EQ(tunes[i].key, expected.key);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ListTunesTest,
    ::testing::Values(
        ListCase{"TwoTunes",
                 "% a collection\nX:1\nT:Kesh, The\nM:6/8\nK:G\nGAG\n\nX:$1F\nT:Second\nM:3/4\nK:Dmix\nDEF\n",
                 {{2, 1, "The Kesh", "6/8", "G"}, {8, 31, "Second", "3/4", "Dmix"}}},
        ListCase{"CommentsInsideTheHeaderAndCrLf",
                 "X:7\r\nT:Reel\r\n% from a book\r\nM:C|\r\nK:Am\r\nABc\r\n",
                 {{1, 7, "Reel", "C|", "Am"}}},
        ListCase{"XLineWithoutANumberAndARepeatedNumber",
                 "X:\nT:Nameless\nK:C\nC\nX:3\nT:One\nK:C\nC\nX:3\nT:Two\nK:C\nC\n",
                 {{1, std::nullopt, "Nameless", "", "C"}, {5, 3, "One", "", "C"}, {9, 3, "Two", "", "C"}}},
        ListCase{
            "CtrlZEndsTheFile", "X:1\nT:Kept\nK:C\nC\n\x1AX:2\nT:After the end\nK:C\nC\n", {{1, 1, "Kept", "", "C"}}},
        ListCase{"TextBlocksAreText",
                 "%%begintext\nX:9\n%%endtext\nX:1\nT:One\n%%begintext\nX:\n%%endtext\nK:C\nC\n"
                 "%%begintext\nX: marks the spot\n%%endtext\nD\n\nX:2\nT:Two\nK:D\nD\n%%begintext\nX:3\n",
                 {{4, 1, "One", "", "C"}, {16, 2, "Two", "", "D"}}},
        ListCase{"NumbersAsWritten",
                 "X:65537\nT:Far\nK:C\nC\nX:1\nT:One\nK:D\nD\nX:-1\nT:Below\nK:C\nC\n",
                 {{1, 65537, "Far", "", "C"}, {5, 1, "One", "", "D"}, {9, -1, "Below", "", "C"}}},
        ListCase{"NoTune", "T:Not a tune\nK:C\nCDE\n", {}}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

// message is empty exactly for the cases that convert.
struct ConvertCase {
  const char* name;
  std::string abc;
  const char* reference;
  bool converts;
  std::string message;
};

class ConvertTuneTest : public ::testing::TestWithParam<ConvertCase> {};

// The program's console text after its banner, its status and its file.
TEST_P(ConvertTuneTest, GivesWhatTheProgramGives) {
  const ConvertCase& c = GetParam();
  // The program's own run is the reference; the page's result is compared with it and not with
  // stored bytes.
  const MemoryRun program = RunInMemory(c.abc, c.reference);
  const TuneConversion page = ConvertTune(Bytes(c.abc), c.reference, "tune.nw");
  const std::string banner = Banner();
  // The cut below is only right when the console really starts with the banner.
  ASSERT_TRUE(program.console.starts_with(banner));
  EXPECT_EQ(page.console, program.console.substr(banner.size()));
  EXPECT_EQ(page.status, program.status);
  EXPECT_EQ(page.nw.has_value(), c.converts);
  if (c.converts) {
    EXPECT_EQ(*page.nw, program.output);
  }
  EXPECT_EQ(page.message, c.message);
}

// The large numbers show that nothing is reduced to 16 bits: 65537 and 131073 would both become 1
// and find the tune X:1. In the last case X:2 exists, but the search ends with an error at the X:
// line before it.
INSTANTIATE_TEST_SUITE_P(
    Tunes, ConvertTuneTest,
    ::testing::Values(
        ConvertCase{"Converts", testing::Tune("T:Air\nM:3/4\nK:D", "DEF|A2B|"), "1", true, ""},
        ConvertCase{"TuneThatFails", testing::Tune("L:1/3\nK:C", "CDE|"), "1", false, "Invalid note length: \"1/3\""},
        ConvertCase{"MissingTune", testing::Tune("K:C", "CDE|"), "9", false, "No reference found for song #9."},
        ConvertCase{"NumberPast65535FindsItsTune", "X:65537\nK:C\nC|\nX:1\nK:C\nC|\n", "65537", true, ""},
        ConvertCase{"NumberNoXLineHoldsFindsNoTune", "X:65537\nK:C\nC|\nX:1\nK:C\nC|\n", "131073", false,
                    "No reference found for song #131073."},
        ConvertCase{"SearchStopsAtAnXLineWithoutANumber", "X:\nK:C\nC|\nX:2\nK:C\nC|\n", "2", false,
                    "Error - reference number expected after X:"}),
    [](const ::testing::TestParamInfo<ConvertCase>& info) { return std::string(info.param.name); });

TEST(ConvertTuneTest, NameWithoutADotGetsTheNwExtension) {
  // The tune's text is a temporary that lives until the end of this statement, long enough for the
  // view passed to the call.
  const TuneConversion page = ConvertTune(Bytes(testing::Tune("K:C", "CDE|")), "1", "My tune");
  ASSERT_TRUE(page.nw.has_value());
  EXPECT_NE(page.console.find("Creating file: \"My tune.nw\""), std::string::npos);
}

TEST(ConvertAllTunesTest, KeepsTheFileOfEveryConvertedTune) {
  // The X: lines are 1, 4, 8 and 11. The second tune fails on its note length, and the third
  // repeats the number 1.
  const std::string abc = "X:1\nK:C\nCDE|\nX:2\nL:1/3\nK:C\nC|\nX:1\nK:G\nGAB|\nX:3\nK:D\nDEF|\n";
  const CollectionConversion all = ConvertAllTunes(Bytes(abc));
  ASSERT_EQ(all.tunes.size(), 4u);
  EXPECT_EQ(all.tunes[0].outcome, TuneOutcome::kConverted);
  EXPECT_EQ(all.tunes[1].outcome, TuneOutcome::kFailed);
  EXPECT_EQ(all.tunes[2].outcome, TuneOutcome::kConverted);
  EXPECT_EQ(all.tunes[3].outcome, TuneOutcome::kConverted);
  EXPECT_EQ(
      DescribeSummary(all.summary),
      "4 tunes: 3 converted, 1 failed, 0 skipped. 1 tune repeats an earlier X: number: its file is named X-2.nw.");
  ASSERT_EQ(all.nw.size(), 3u);
  EXPECT_EQ(all.nw.at(1), RunInMemory(abc, "1").output);
  // A search by number would stop at the first X:1, so the text is cut to begin at the second one.
  EXPECT_EQ(all.nw.at(8), RunInMemory(abc.substr(abc.find("X:1\nK:G")), "1").output);  // the second X:1
  EXPECT_EQ(all.nw.at(11), RunInMemory(abc, "3").output);
}

// The page converts the tune the user chose, a later one with a repeated
// number from its own X: line; a line that starts no numbered tune is refused.
TEST(ConvertTuneOnLineTest, ConvertsTheTuneOfThatLine) {
  const std::string abc = "X:1\nT:One\nK:C\nCDE|\nX:1\nT:Again\nK:G\nGAB|\nX:1\nT:Bad\nL:1/3\nK:G\nG|\n";
  const TuneConversion second = ConvertTuneOnLine(Bytes(abc), 5, "1-2 Again.nw");
  EXPECT_EQ(second.status, 0);
  ASSERT_TRUE(second.nw.has_value());
  EXPECT_EQ(*second.nw, RunInMemory(abc.substr(abc.find("X:1\nT:Again")), "1").output);
  // Shows that the two tunes give different files, so the match above cannot come from converting
  // the first.
  EXPECT_NE(*second.nw, RunInMemory(abc, "1").output);
  EXPECT_NE(second.console.find("     Title: Again\n"), std::string::npos) << second.console;
  EXPECT_TRUE(second.console.ends_with("\nDone! File successfully written.\n")) << second.console;

  struct Refused {
    std::uint64_t line;
    std::string message;
  };
  const Refused refused[] = {{9 + 2, "No tune starts on line 11."},  // inside the third tune
                             {9, "Invalid note length: \"1/3\""}};
  for (const Refused& run : refused) {
    SCOPED_TRACE(run.line);
    const TuneConversion failed = ConvertTuneOnLine(Bytes(abc), run.line, "x.nw");
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.message, run.message);
    EXPECT_FALSE(failed.nw.has_value());
    // Both kinds of refusal end the console text with the message, as a failed run of the program
    // does.
    EXPECT_TRUE(failed.console.ends_with(run.message + "\n")) << failed.console;
  }
}

TEST(ReadNwPageTest, ReadsBackAWrittenFile) {
  // Uses a file the converter has just written, so this also checks that the reader accepts the
  // writer's output.
  const MemoryRun run = testing::Convert(testing::Tune("T:Air\nK:D", "DEF|A2B|"));
  const NwPage page = ReadNwPage(run.output);
  EXPECT_EQ(page.error, "");
  EXPECT_TRUE(page.problems.empty());
  EXPECT_TRUE(page.dump.starts_with("NW file: 1 staff\n")) << page.dump;
  EXPECT_NE(page.svg.find("<svg "), std::string::npos) << page.svg.substr(0, 80);
}

// A sound file whose page is too large to draw keeps its check and its
// records, with nw2svg's message instead of the drawing.
TEST(ReadNwPageTest, APageTooLargeToDrawKeepsItsRecords) {
  const std::vector<std::uint8_t> bytes = testing::FileOfFarNotes(255, 255, 75, -32768);
  const NwPage page = ReadNwPage(bytes);
  EXPECT_EQ(page.error, "");
  // The problems must be those of the plain file check, with nothing added because the drawing
  // failed.
  EXPECT_EQ(page.problems, CheckNwFile(bytes));
  EXPECT_TRUE(page.dump.starts_with("NW file: 255 staves\n")) << page.dump.substr(0, 40);
  EXPECT_EQ(page.svg, "");
  // The size limit is reported here and not in page.error, which stays empty because the file
  // itself could be read.
  EXPECT_EQ(page.drawing_error, "its drawing would take more than 32 MiB; no picture is made");
}

TEST(ReadNwPageTest, TruncatedFileGetsItsReasonAndNoDrawing) {
  std::vector<std::uint8_t> bytes = testing::Convert(testing::Tune("K:D", "DEF|")).output;
  // Five bytes short, the file ends before its contents do.
  bytes.resize(bytes.size() - 5);
  const NwPage page = ReadNwPage(bytes);
  EXPECT_NE(page.error, "");
  EXPECT_FALSE(page.problems.empty());
  EXPECT_EQ(page.svg, "");
  // Unlike the page that is too large to draw, a file that cannot be read gives no records either.
  EXPECT_EQ(page.dump, "");
}

}  // namespace
}  // namespace stavix::web
