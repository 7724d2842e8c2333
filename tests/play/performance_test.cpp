/*
 * Checks what PerformPage makes of a page: keys, start times, lengths, tempo and loudness. The
 * tunes are written as ABC and converted to an NwFile first, so the tests also depend on the
 * converter putting the right objects on the page. Notes are compared as text, which shows a whole
 * performance in one failure message.
 */
#include "play/performance.h"

#include <gtest/gtest.h>

#include <string>

#include "support/conversion.h"

namespace stavix {
namespace {

// The notes of every voice as "key@start+length", grace notes in braces,
// voices parted by " / ".
std::string NotesText(const Performance& performance) {
  std::string text;
  for (const PerformedVoice& voice : performance.voices) {
    if (!text.empty()) text += " /";
    for (const PerformedNote& note : voice.notes) {
      const std::string one =
          std::to_string(note.key) + "@" + std::to_string(note.start) + "+" + std::to_string(note.length);
      text += " " + (note.grace ? "{" + one + "}" : one);
    }
  }
  // Each note brings a space before it, so the first character is dropped. The separator is " /"
  // for the same reason: the next note supplies the space after it.
  return text.empty() ? text : text.substr(1);
}

// Tunes converted from ABC and played from their page: a quarter is 480 ticks.
TEST(Performance, ThePagePlaysAsWritten) {
  struct Case {
    const char* what;
    const char* header;
    const char* body;
    const char* notes;
  };
  // Some of the numbers: a triplet eighth lasts 240 x 2 / 3 = 160 ticks, and the tied A is one
  // note of 480 + 480 = 960. Two grace notes of 60 ticks before the beat at 480 start at 360 and
  // 420 and overlap the C, which keeps its full length. The staccato C is cut to 240, but D still
  // starts at 480.
  const Case cases[] = {
      {"pitches with the key and the bar's accidentals", "L:1/4\nK:D", "F^cc=c|c",
       "66@0+480 73@480+480 73@960+480 72@1440+480 73@1920+480"},
      {"lengths with dots and tuplets; a tie holds the note on", "L:1/8\nK:C", "C3D (3EFG A2-|A2",
       "60@0+720 62@720+240 64@960+160 65@1120+160 67@1280+160 69@1440+960"},
      {"rests take time", "L:1/4\nK:C", "Cz D|", "60@0+480 62@960+480"},
      {"a repeat plays twice", "L:1/4\nK:C", "C|:D:|E|", "60@0+480 62@480+480 62@960+480 64@1440+480"},
      {"a repeat with no start goes back to the beginning", "L:1/4\nK:C", "CD:|E|",
       "60@0+480 62@480+480 60@960+480 62@1440+480 64@1920+480"},
      {"first and second endings", "L:1/4\nK:C", "|:C|1D:|2E|F|",
       "60@0+480 62@480+480 60@960+480 64@1440+480 65@1920+480"},
      {"a double repeat ends one repeat and starts the next", "L:1/4\nK:C", "|:C::D:|",
       "60@0+480 60@480+480 62@960+480 62@1440+480"},
      {"grace notes sound just before the beat", "L:1/4\nK:C", "C{de}F|",
       "60@0+480 {74@360+60} {76@420+60} 65@480+480"},
      {"a staccato note sounds for half its length", "L:1/4\nK:C", ".CD|", "60@0+240 62@480+480"},
      {"D.C. al Fine: back to the start, to the Fine", "L:1/4\nK:C", "C!fine!D|E!D.C.alfine!F|",
       "60@0+480 62@480+480 64@960+480 65@1440+480 60@1920+480 62@2400+480"},
      {"each voice on its own", "L:1/4\nK:C\nV:1 name=\"Up\"\nV:2 name=\"Down\"", "V:1\nCD|\nV:2\nC,D,|",
       "60@0+480 62@480+480 / 48@0+480 50@480+480"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(NotesText(PerformPage(testing::ConvertToFile(c.header, c.body))), c.notes);
  }
}

TEST(Performance, TempoFromTheTempoMarkOrAQuarterAt120) {
  struct Case {
    const char* header;
    int microseconds_per_quarter;
  };
  // The value is 60,000,000 divided by the quarters in a minute: 90 gives 666,666.7, rounded to
  // 666667. Half notes at 60 and eighths at 240 both come to 120 quarters, or 500000. An eighth at
  // 60 is 30 quarters, or 2000000.
  const Case cases[] = {
      {"L:1/4\nK:C", 500000},
      {"L:1/4\nQ:1/4=90\nK:C", 666667},
      {"L:1/8\nQ:3/8=60\nK:C", 2000000},  // the page shows no dotted tempo note: an eighth = 60, played so
      {"L:1/4\nQ:1/2=60\nK:C", 500000},
      {"L:1/4\nQ:1/8=240\nK:C", 500000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    const Performance performance = PerformPage(testing::ConvertToFile(c.header, "C|"));
    EXPECT_EQ(performance.microseconds_per_quarter, c.microseconds_per_quarter);
  }
}

TEST(Performance, DynamicsMarksSetTheLoudnessOfTheNotesAfterThem) {
  const Performance performance = PerformPage(testing::ConvertToFile("L:1/4\nK:C", "C!p!D E|!ff!F"));
  ASSERT_EQ(performance.voices.size(), 1u);
  std::string velocities;
  for (const PerformedNote& note : performance.voices[0].notes) velocities += std::to_string(note.velocity) + " ";
  // C comes before any mark and has the default. The !p! holds for both D and E, until !ff!
  // replaces it for F.
  EXPECT_EQ(velocities, std::to_string(kDefaultVelocity) + " 49 49 112 ");
}

// A page without staves still has a tempo, the default one, so the result can be used without a
// special case.
TEST(Performance, AnEmptyPagePlaysNothing) {
  const Performance performance = PerformPage(NwFile{});
  EXPECT_TRUE(performance.voices.empty());
  EXPECT_EQ(performance.microseconds_per_quarter, kDefaultMicrosecondsPerQuarter);
}

}  // namespace
}  // namespace stavix
