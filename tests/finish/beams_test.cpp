// Which notes and chords the page beams together: the notes shorter than a
// quarter written without a blank between them, chords as much as notes, up
// to a blank, a bar line or a longer note.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inspect/nw_dump.h"
#include "support/conversion.h"

namespace stavix {
namespace {

// The first staff's notes, chords and rests in columns, "=" between two
// columns under one beam: "A=c=B B [ce]=z=[df] z |". A chord's notes stand
// in index order between brackets; grace notes are left out.
std::string BeamGroups(const NwStaff& staff) {
  struct Column {
    std::string text;
    std::vector<unsigned> heads;
  };
  std::vector<Column> columns;
  const NwObject* last_head = nullptr;
  for (unsigned index = 1; index <= staff.objects.size(); ++index) {
    const NwObject& o = *staff.object(index);
    if (o.IsRest()) {
      columns.push_back({"z", {}});
      last_head = nullptr;
    } else if (o.As<NwBarLine>() != nullptr) {
      columns.push_back({"|", {}});
      last_head = nullptr;
    } else if (o.IsNoteHead() && !o.IsGraceNote()) {
      const std::string name = NoteName(o.As<NwNote>()->staff_position, 0);
      if (last_head != nullptr && last_head->x == o.x) {
        columns.back().text += name;
      } else {
        columns.push_back({name, {}});
      }
      columns.back().heads.push_back(index);
      last_head = &o;
    }
  }
  const auto beamed = [&](const Column& from, const Column& to) {
    for (unsigned head : from.heads) {
      const unsigned next = staff.object(head)->As<NwNote>()->next_beam;
      for (unsigned other : to.heads) {
        if (other == next && staff.object(other)->As<NwNote>()->previous_beam == head) return true;
      }
    }
    return false;
  };
  // A beam joins two columns of notes over the rests between them.
  std::vector<bool> joined(columns.size(), false);
  for (std::size_t k = 0; k < columns.size(); ++k) {
    std::size_t next = k + 1;
    while (next < columns.size() && columns[next].text == "z") ++next;
    if (next == columns.size() || !beamed(columns[k], columns[next])) continue;
    for (std::size_t j = k; j < next; ++j) joined[j] = true;
  }
  std::string groups;
  for (std::size_t k = 0; k < columns.size(); ++k) {
    const Column& c = columns[k];
    groups += c.heads.size() > 1 ? "[" + c.text + "]" : c.text;
    if (k + 1 < columns.size()) groups += joined[k] ? "=" : " ";
  }
  return groups;
}

struct Case {
  const char* music;
  const char* groups;
};

void ExpectGroups(const char* meter, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.music);
    const NwFile file = testing::ConvertToFile(std::string(meter) + "\nL:1/8\nK:C", c.music);
    ASSERT_FALSE(file.staves.empty());
    EXPECT_EQ(BeamGroups(file.staves[0]), c.groups);
  }
}

TEST(Beams, ABlankAfterAChordNameEndsTheBeam) {
  ExpectGroups("M:4/4", {
                            {"AcBc\"Am\" AcBc|", "A=c=B=c A=c=B=c |"},
                            {"AcBc \"Am\"AcBc|", "A=c=B=c A=c=B=c |"},
                            // Written against the notes on both sides, it ends nothing.
                            {"AcBc\"Am\"AcBc|", "A=c=B=c=A=c=B=c |"},
                            {"c\"^text\" d\"_below\" e|", "c d e |"},
                            {"c\"Am\"\"G\" d|", "c d |"},
                            // After a rest, or after a quarter, there is no beam to end.
                            {"cz\"Am\" d|", "c z d |"},
                            {"cz\"Am\"d|", "c=z=d |"},
                            {"c2\"Am\" d|", "c d |"},
                        });
  ExpectGroups("M:6/8", {{"ege\"G\" dBd|", "e=g=e d=B=d |"}});
}

TEST(Beams, ABlankAfterATieEndsTheBeam) {
  ExpectGroups("M:4/4", {
                            {"cBA- AG z4|", "c=B=A A=G z |"},
                            {"cBA-AG z4|", "c=B=A=A=G z |"},
                            {"cBA -AG z4|", "c=B=A A=G z |"},
                            {"cB[CA]- [CA]G z4|", "c=B=[CA] [CA]=G z |"},
                            {"cBz- AG z4|", "c=B z A=G z |"},
                        });
}

TEST(Beams, ChordsBeamAsNotesDo) {
  ExpectGroups("M:4/4", {
                            // Chords written together are beamed together, by the
                            // notes at the far ends of their stems.
                            {"[ce][df] [ce][df]|", "[ce]=[df] [ce]=[df] |"},
                            {"A[GBd]c [dBG]A|", "A=[GBd]=c [dBG]=A |"},
                            {"A[BGd]c|", "A=[BGd]=c |"},
                            {"[CEG][EGc][GB]|", "[CEG]=[EGc]=[GB] |"},
                            // A blank, a bar line, a rest with a blank, a longer note end the beam.
                            {"G A [G,D] | B A|", "G A [G,D] | B A |"},
                            {"G A [G,D]| B A|", "G A [G,D] | B A |"},
                            {"[ce] [df]|", "[ce] [df] |"},
                            {"[ce]z [df]|", "[ce] z [df] |"},
                            {"[ce]z[df]|", "[ce]=z=[df] |"},
                            {"[ce][d2f2]|", "[ce] [df] |"},
                            // A blank before the closing bracket ends it too, one between the notes does not.
                            {"[ce][c e ]d|", "[ce]=[ce] d |"},
                            {"[ce][c e]d|", "[ce]=[ce]=d |"},
                            {"[ce]\"C\" [df]|", "[ce] [df] |"},
                        });
}

}  // namespace
}  // namespace stavix
