/*
 * Checks the readable dumps of an NW file, as text and as JSON. A small tune is converted once and
 * both dumps are searched for fragments, so the order and the rest of the output stay free to
 * change.
 */
#include "nwfile/nw_dump.h"

#include <gtest/gtest.h>

#include "support/conversion.h"

namespace stavix {
namespace {

// Position 0 is B in clef 0, and seven steps make an octave: 8 steps up is c', 14 down is B,,. The
// other clefs shift the position before naming, clef 1 by two steps.
TEST(NwDump, NoteNamesFollowTheClef) {
  struct Case {
    int position;
    std::uint8_t clef_type;
    const char* name;
  };
  const Case cases[] = {
      {0, 0, "B"},  {1, 0, "c"},   {-6, 0, "C"},  {7, 0, "b"},   {8, 0, "c'"},
      {15, 0, "c''"}, {-7, 0, "B,"}, {-13, 0, "C,"}, {-14, 0, "B,,"},
      {-2, 1, "B"},  // bass staff: a position two steps lower is the same letter
      {-1, 2, "B"},  {1, 3, "B"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NoteName(c.position, c.clef_type), c.name) << c.position << " clef " << int(c.clef_type);
  }
}

TEST(NwDump, DescribesEveryRecordOfATune) {
  const NwFile file = testing::ConvertToFile("T:Dump\nM:6/8\nL:1/8\nK:D", "|:\"D\"~f>e ^d-d2 z|]");
  const std::string dump = DumpNwFile(file);
  // The mark in f>e puts the dot on the eighth, ^d brings the sharp, and the tie d-d2 the curve
  // points.
  for (const char* expected : {"NW file: 1 staves", "staff 1: baseline 75", "clef treble", "key 2 sharps",
                               "number 6, part upper", "number 8, part lower", "style repeat open",
                               "style annotation, characters 1, text \"D\"", "symbol roll",
                               "value eighth, dots 1, staff position 4, note name f", "accidental sharp",
                               "curve point", "rest", "style final", "style title, characters 4, text \"Dump\""}) {
    EXPECT_NE(dump.find(expected), std::string::npos) << expected << "\n" << dump;
  }
  const std::string json = DumpNwFileJson(file);
  EXPECT_NE(json.find("\"staff_count\": 1"), std::string::npos);
  EXPECT_NE(json.find("\"kind\": \"bar line\", \"x\":"), std::string::npos);
  EXPECT_NE(json.find("\"note_name\": \"f\""), std::string::npos);
}

}  // namespace
}  // namespace stavix
