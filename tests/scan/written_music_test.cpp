// Common ABC forms of real tunes: the staff holds what the tune writes, note
// for note (positions, values, accidentals, ties), as a musician reads it.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "support/conversion.h"
#include "support/staff_summary.h"

namespace stavix {
namespace {

using testing::ConvertToFile;
using testing::StaffSummary;

struct Case {
  const char* header;  // the fields before the K: line, which ends the header
  const char* music;
  const char* staff;   // the first staff, as StaffSummary gives it
};

void ExpectStaves(std::span<const Case> cases, const char* key = "K:C") {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.music);
    const NwFile file = ConvertToFile(std::string(c.header) + key, c.music);
    ASSERT_FALSE(file.staves.empty());
    EXPECT_EQ(StaffSummary(file.staves[0]), c.staff);
  }
}

TEST(WrittenMusic, TiesWithBlanksBeforeTheDash) {
  const Case cases[] = {
      {"L:1/8\n", "c2-c2|", "c:3 c~c c:3 |"},
      {"L:1/8\n", "c2 -c2|", "c:3 c~c c:3 |"},
      {"L:1/8\n", "c2 - c2|", "c:3 c~c c:3 |"},
      {"L:1/8\n", "c2\t -d2|", "c:3 c~d d:3 |"},
      {"L:1/8\n", "c2 c2 -|c2|", "c:3 c:3 c~c | c:3 |"},
      {"L:1/8\n", "c2 c2|", "c:3 c:3 |"},
  };
  ExpectStaves(cases);
}

TEST(WrittenMusic, ChordLengthsAfterTheBracketAndOnTheFirstNote) {
  const Case cases[] = {
      {"L:1/8\n", "[CEG]2|", "C:3&E:3&G:3 |"},
      // In a chord of eighths or shorter only the note at the stem's end
      // carries the value; the others show as quarters with the chord's dots.
      {"L:1/8\n", "[CEG]/|", "C:3&E:3&G:5 |"},
      {"L:1/8\n", "[CEG]3/2|", "C:3.&E:3.&G:4. |"},
      {"L:1/8\n", "[C2E2G2]|", "C:3&E:3&G:3 |"},
      {"L:1/8\n", "[C2E2]2|", "C:2&E:2 |"},
      {"L:1/8\n", "[C3E2]|", "C:3.&E:3. |"},
      {"L:1/8\n", "[C2E3]2 z|", "C:2&E:2 z:4 |"},
      {"L:1/8\n", "[CE]>[DF]|", "C:3.&E:4. D:3&F:5 |"},
      {"L:1/8\n", "[CE]<D E>[DF]|", "C:3&E:5 D:4. E:4. D:3&F:5 |"},
      {"L:1/8\n", "[C2E2]-[C2E2]|", "C:3&E:3 C~C E~E C:3&E:3 |"},
      {"L:1/8\n", "[C2E2] -[C2E2]|", "C:3&E:3 C~C E~E C:3&E:3 |"},
      // A tie inside a chord goes to the same note of the next chord.
      {"L:1/8\n", "[f3-A3-][f2A2]|", "f:3.&A:3. f~f A~A f:3&A:3 |"},
      {"L:1/8\n", "[F3-A3][F2c2]|", "F:3.&A:3. F~F F:3&c:3 |"},
      {"L:1/8\n", "e2-[ce]|", "e:3 e~e c:4&e:3 |"},
  };
  ExpectStaves(cases);
}

TEST(WrittenMusic, OneCharacterLinesAreMusic) {
  struct Lines {
    const char* body;
    std::vector<std::string> staves;
  };
  const Lines cases[] = {
      {"ABc\n|\ndef|\n", {"A:4 B:4 c:4", "|", "d:4 e:4 f:4 |"}},
      {"ABc|\nd\n%\n%c\ne|\n\nfg|\n", {"A:4 B:4 c:4 |", "d:4", "e:4 |"}},
      {"ABc|\n|%end\nd|\n", {"A:4 B:4 c:4 |", "|", "d:4 |"}},
  };
  for (const Lines& c : cases) {
    SCOPED_TRACE(c.body);
    const NwFile file = ConvertToFile("L:1/8\nK:C", c.body);
    ASSERT_EQ(file.staves.size(), c.staves.size());
    for (std::size_t k = 0; k < c.staves.size(); ++k) EXPECT_EQ(StaffSummary(file.staves[k]), c.staves[k]);
  }
}

TEST(WrittenMusic, OlderChordsBetweenPlusSigns) {
  const Case cases[] = {
      {"L:1/8\n", "+GB+|", "G:3&B:4 |"},
      {"L:1/8\n", "B/+GB++G/ B/ +e|", "B:5 G:3&B:4 G:3&B:5 e:4 |"},
      {"L:1/8\n", "+C2E2+ D|", "C:3&E:3 D:4 |"},
      {"L:1/8\n", "+=c4f4+|", "=c:2&f:2 |"},
      // A known decoration between two '+' stays a decoration.
      {"L:1/8\n", "+f+A +fermata+B|", "A:4 B:4 |"},
      // A '+' that nothing closes is read over.
      {"L:1/8\n", "A+B|", "A:4 B:4 |"},
  };
  ExpectStaves(cases);
}

TEST(WrittenMusic, UnknownDecorationsAreNoNotes) {
  const Case cases[] = {
      {"L:1/8\n", "!beamon!A|", "A:4 |"},
      {"L:1/8\n", "!invisible!B !8va(!c !8va)!d !xyz!z|", "B:4 c:4 d:4 z:4 |"},
      // Only a word closed on its line is a decoration.
      {"L:1/8\n", "A!B|", "A:4 B:4 |"},
      {"L:1/8\n", "A!B c!d|", "A:4 B:4 c:4 d:4 |"},
  };
  ExpectStaves(cases);
}

}  // namespace
}  // namespace stavix
