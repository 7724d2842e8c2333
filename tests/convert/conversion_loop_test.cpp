#include "convert/conversion_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/page_geometry.h"
#include "inspect/nw_notes.h"
#include "support/conversion.h"
#include "support/page_fields.h"
#include "support/record_view.h"

namespace stavix {
namespace {

constexpr int kNoKey = 100;

// What the staff start of a staff shows, and its first note.
struct StaffStart {
  int clef_glyph;
  int key;                       // sharps, or kNoKey
  std::vector<int> time_glyphs;  // the time signature objects
  int tempo_glyph;               // the tempo note, 0 when there is none
  int value_code;                // of the first note head
  int position;                  // of the first note head

  bool operator==(const StaffStart&) const = default;
};

std::ostream& operator<<(std::ostream& out, const StaffStart& s) {
  out << "{clef " << s.clef_glyph << ", key " << s.key << ", time";
  for (int g : s.time_glyphs) out << ' ' << g;
  return out << ", tempo " << s.tempo_glyph << ", value " << s.value_code << ", position " << s.position << "}";
}

StaffStart StartOf(const NwStaff& staff) {
  StaffStart start{-1, kNoKey, {}, 0, -1, 0};
  bool note_found = false;
  for (const testing::RecordView& object : testing::Records(staff)) {
    switch (object.kind()) {
      case kind::kClef:
        start.clef_glyph = object.glyph();
        break;
      case kind::kKeySignature:
        start.key = static_cast<std::int8_t>(object.at(8));
        break;
      case kind::kTimeNumber:
      case kind::kTimeSymbol:
        start.time_glyphs.push_back(object.glyph());
        break;
      case kind::kSymbol:
        if (object.x() == 25) start.tempo_glyph = object.glyph();
        break;
      default:
        break;
    }
    if (object.is_note_head() && !note_found) {
      note_found = true;
      start.value_code = object.value_code();
      start.position = object.staff_position();
    }
  }
  return start;
}

TEST(ConversionLoop, InlineFieldLinesChangeTheStavesAfterThem) {
  struct Case {
    const char* name;
    const char* header;
    const char* body;
    std::vector<StaffStart> staves;
  };
  const Case cases[] = {
      {"K: the first staff keeps the header key",
       "K:G",
       "c|\nK:D\nc|\nc|",
       {{3, 1, {}, 0, 4, 1}, {3, 2, {}, 0, 4, 1}, {3, 2, {}, 0, 4, 1}}},
      {"L: derives the unit length again",
       "L:1/8\nK:C",
       "cc|\nL:1/16\ncc|",
       {{3, 0, {}, 0, 4, 1}, {3, 0, {}, 0, 5, 1}}},
      {"M: shows a time signature again and keeps the unit length of the header",
       "M:6/8\nK:C",
       "c|\nc|\nM:2/4\nc|\nc|",
       {{3, 0, {14, 16}, 0, 4, 1}, {3, 0, {}, 0, 4, 1}, {3, 0, {10, 12}, 0, 4, 1}, {3, 0, {}, 0, 4, 1}}},
      {"M: before the first note derives the unit length",
       "K:C",
       "M:2/4\nc|\nM:4/4\nc|",
       {{3, 0, {10, 12}, 0, 5, 1}, {3, 0, {12, 12}, 0, 5, 1}}},
      {"m: in lower case is a meter line, not a staff",
       "K:C",
       "m:3/4\nabc|\ndef|",
       {{3, 0, {11, 12}, 0, 4, 6}, {3, 0, {}, 0, 4, 2}}},
      {"S: changes the clef",
       "K:C",
       "c|\nS:bass\nc|\nS: alto\nc|\nS:treble\nc|",
       {{3, 0, {}, 0, 4, 1}, {2, 0, {}, 0, 4, -1}, {0, 0, {}, 0, 4, 0}, {3, 0, {}, 0, 4, 1}}},
      {"Q: marks the next staff only",
       "K:C",
       "c|\nQ:1/4=120\nc|\nc|",
       {{3, 0, {}, 0, 4, 1}, {3, 0, {}, 57, 4, 1}, {3, 0, {}, 0, 4, 1}}},
      {"k: in lower case is a key line", "K:C", "c|\nk:A\nc|", {{3, 0, {}, 0, 4, 1}, {3, 3, {}, 0, 4, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const NwFile file = testing::ConvertToFile(c.header, c.body);
    ASSERT_EQ(file.staves.size(), c.staves.size());
    for (std::size_t k = 0; k < c.staves.size(); ++k) {
      EXPECT_EQ(StartOf(file.staves[k]), c.staves[k]) << "staff " << k + 1;
    }
  }
}

std::vector<int> NotePositions(const NwStaff& staff) {
  std::vector<int> positions;
  for (const testing::RecordView& object : testing::Records(staff)) {
    if (object.is_note_head()) positions.push_back(object.staff_position());
  }
  return positions;
}

TEST(ConversionLoop, EveryMusicLineIsOneStaffAndNoOtherLineIs) {
  struct Case {
    const char* body;
    std::vector<std::vector<int>> staves;  // note positions of each staff
  };
  const Case cases[] = {
      {"abc|\nW:words\ndef|", {{6, 7, 1}, {2, 3, 4}}},
      {"abc|\nw:la la la\ndef|", {{6, 7, 1}, {2, 3, 4}}},
      {"m:3/4\nabc|\ndef|\n\nga|", {{6, 7, 1}, {2, 3, 4}}},
      {"%first part\nabc|\nT:Part two\nP:B\nr:remark\ndef|", {{6, 7, 1}, {2, 3, 4}}},
      // A letter and a colon make a field line; a letter without one begins music.
      {"abc|\nd:|", {{6, 7, 1}}},
      {"abc|\nd: * * !mf!\nS|:d:|", {{6, 7, 1}, {2}}},
      {"abc|\nX:2\ndef|", {{6, 7, 1}}},
      {"W:words only\nT:and a title", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const NwFile file = testing::ConvertToFile("K:C", c.body);
    EXPECT_EQ(file.staves.size(), c.staves.size());
    ASSERT_EQ(file.staves.size(), c.staves.size());
    for (std::size_t k = 0; k < c.staves.size(); ++k) {
      EXPECT_EQ(NotePositions(file.staves[k]), c.staves[k]) << "staff " << k + 1;
    }
  }
}

// A line with no note, rest or bar line makes no staff; its texts and fields
// carry to the start of the next staff. The header's staff count follows.
TEST(ConversionLoop, LinesWithoutMusicMakeNoStaff) {
  struct Case {
    const char* what;
    const char* body;
    std::vector<std::vector<int>> staves;               // note positions of each staff
    std::vector<std::vector<std::string>> annotations;  // the texts above each staff
  };
  const Case cases[] = {
      {"a chord name alone waits for the next staff", "abc|\n\"Em\"\ndef|", {{6, 7, 1}, {2, 3, 4}}, {{}, {"Em"}}},
      {"one continued with a backslash too", "\"Em\"\\\ndef|", {{2, 3, 4}}, {{"Em"}}},
      {"several lines of texts, in order", "\"A\"\n\"B\" [L:1/4]\nc|", {{1}}, {{"A", "B"}}},
      {"an inline field holds for the next staff", "abc|\n[L:1/16] [M:2/4]\nd|", {{6, 7, 1}, {2}}, {{}, {}}},
      {"digits and blanks alone", "abc|\n1 2 3\ndef|", {{6, 7, 1}, {2, 3, 4}}, {{}, {}}},
      {"a lone rest or bar line is a staff", "abc|\nz\n|", {{6, 7, 1}, {}, {}}, {{}, {}, {}}},
      {"a tune of texts only has no staff", "\"Em\"\n\"D\"", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const NwFile file = testing::ConvertToFile("K:C", c.body);
    EXPECT_EQ(file.staves.size(), c.staves.size());
    ASSERT_EQ(file.staves.size(), c.staves.size());
    for (std::size_t k = 0; k < c.staves.size(); ++k) {
      EXPECT_EQ(NotePositions(file.staves[k]), c.staves[k]) << "staff " << k + 1;
      std::vector<std::string> texts;
      for (const testing::PageText& t : testing::TextsOf(file.staves[k], text_style::kAnnotation)) {
        texts.push_back(t.text);
      }
      EXPECT_EQ(texts, c.annotations[k]) << "staff " << k + 1;
    }
  }
  // The unit length of [L:1/16] holds for the note of the next staff.
  const NwFile file = testing::ConvertToFile("L:1/8\nK:C", "[L:1/16]\nd|");
  ASSERT_EQ(file.staves.size(), 1u);
  EXPECT_EQ(testing::NoteOf(file.staves[0].objects.at(2)).value_code, 5);
}

// A music line ending in a backslash continues on the next music line, on the
// same staff, as long as the joined music fits the staff at its natural
// spacing; otherwise the staff ends at the backslash, as every line ends.
TEST(ConversionLoop, ContinuedLinesJoinAndTheirMusicIsBrokenAtBarLines) {
  const std::string bar = "GABc dBGB|";  // 8 eighths and a bar line: 256 units at natural spacing
  auto bars = [&](int n) {
    std::string music;
    for (int k = 0; k < n; ++k) music += bar;
    return music;
  };
  struct Case {
    const char* what;
    std::string body;
    std::vector<std::size_t> notes;  // note heads of each staff
  };
  const Case cases[] = {
      {"a lone pickup joins the next line", "|:E \\\n" + bar, {9}},
      {"short lines join", "GA\\\nBc\\\ndB|", {6}},
      {"lines that fit pressed together join", bar + "\\\n" + bar + "\\\n" + bar + "\\\n" + bar, {32}},
      {"joined music too wide is shared out evenly", bars(3) + "\\\n" + bars(3), {24, 24}},
      {"not cut where the backslash stands", bars(5) + "\\\nE3 ::", {24, 17}},
      {"a comment after the backslash", "GA\\ % two notes\nBc|", {4}},
      {"comments and lyrics between", "GA\\\n% a comment\nw: la la\nBc|", {4}},
      {"a voice's line between ends the staff", "GA\\\nV:2\nBc|", {2, 2}},
      {"without a backslash every line is a staff", "GA\nBc|", {2, 2}},
      {"a line alone without a backslash stays alone", "E|\n" + bar, {1, 8}},
      {"a backslash before the end of the tune", "GA|\\", {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const NwFile file = testing::ConvertToFile("L:1/8\nK:C", c.body);
    EXPECT_EQ(file.staves.size(), c.notes.size());
    ASSERT_EQ(file.staves.size(), c.notes.size());
    for (std::size_t k = 0; k < c.notes.size(); ++k) {
      EXPECT_EQ(NotePositions(file.staves[k]).size(), c.notes[k]) << "staff " << k + 1;
    }
  }
}

// The bar lines of each staff, and whether any object stands past its end.
struct StaffShape {
  std::vector<int> bar_lines;
  bool past_end = false;
};

StaffShape ShapeOf(const NwFile& file) {
  StaffShape shape;
  for (const NwStaff& staff : file.staves) {
    int bar_lines = 0;
    for (const testing::RecordView& o : testing::Records(staff)) {
      if (o.kind() == kind::kBarLine) ++bar_lines;
      if (o.kind() != kind::kText && o.signed_x() > staff.end_x) shape.past_end = true;
    }
    shape.bar_lines.push_back(bar_lines);
  }
  return shape;
}

TEST(ConversionLoop, LinesTooWideForTheStaffAreBrokenIntoStavesThatFit) {
  const std::string bar = "GABc dBGB|";
  auto bars = [&](int n) {
    std::string music;
    for (int k = 0; k < n; ++k) music += bar;
    return music;
  };
  struct Case {
    const char* what;
    std::string body;
    std::vector<int> bar_lines;  // of each staff
  };
  const Case cases[] = {
      {"a line that fits pressed together keeps its staff", bars(4), {4}},
      {"a line too wide breaks at bar lines, evenly", bars(7), {4, 3}},
      {"each line is broken on its own", bars(6) + "\n" + bars(2), {3, 3, 2}},
      {"a bar too wide for any staff breaks between its notes", std::string(60, 'c') + "|", {0, 0, 1}},
      {"chords and ties are never broken apart",
       std::string(30, 'c') + "[ce]-[ce]" + std::string(30, 'c') + "|",
       {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const NwFile file = testing::ConvertToFile("L:1/8\nM:4/4\nK:C", c.body);
    const StaffShape shape = ShapeOf(file);
    EXPECT_EQ(shape.bar_lines, c.bar_lines);
    EXPECT_FALSE(shape.past_end);
    for (const NwStaff& staff : file.staves) EXPECT_LE(staff.end_x, page::kStaffEndX);
  }
}

// The bar lines of each staff as written: "|", "||", "|:", ":|", "::", "|]".
std::vector<std::string> BarLinesWritten(const NwFile& file) {
  static constexpr const char* kForms[] = {"|", "||", "|:", ":|", "::", "|]"};
  std::vector<std::string> staves;
  for (const NwStaff& staff : file.staves) {
    std::string bars;
    for (const NwObject& o : staff.objects) {
      if (const NwBarLine* bar = o.As<NwBarLine>()) bars += std::string(bars.empty() ? "" : " ") + kForms[bar->style];
    }
    staves.push_back(bars);
  }
  return staves;
}

TEST(ConversionLoop, ARepeatOpenedWhereAStaffIsBrokenStartsTheNextStaff) {
  const std::string bar = "GABc dBGB|";
  auto bars = [&](int n) {
    std::string music;
    for (int k = 0; k < n; ++k) music += bar;
    return music;
  };
  const std::string last = "GABc dBGB";  // the fourth bar, before the bar line the staff ends at
  struct Case {
    const char* what;
    std::string body;
    std::vector<std::string> bar_lines;  // of each staff
  };
  const Case cases[] = {
      {"|: ends the staff as a single bar line",
       bars(3) + last + "|:" + bars(3) + last + ":|",
       {"| | | |", "|: | | | :|"}},
      {":: ends the staff as :|", bars(3) + last + "::" + bars(3) + last + ":|", {"| | | :|", "|: | | | :|"}},
      {":|: ends the staff as :|", bars(3) + last + ":|:" + bars(3) + last + ":|", {"| | | :|", "|: | | | :|"}},
      {"a repeat sign within a staff stays", bars(1) + last + "|:" + bars(5) + last + ":|", {"| |: | |", "| | | :|"}},
      {"a repeat sign the author ends a line with stays",
       bars(3) + last + "|:\n" + bars(3) + last + ":|",
       {"| | | |:", "| | | :|"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const NwFile file = testing::ConvertToFile("L:1/8\nM:4/4\nK:C", c.body);
    EXPECT_EQ(BarLinesWritten(file), c.bar_lines);
  }
}

// What a break carries on: the bar's accidentals within the bar, the bar's
// time, the notes of a tie and the words.
TEST(ConversionLoop, MusicBrokenWithinABarGoesOnAsWritten) {
  std::string verse;
  for (int k = 0; k < 41; ++k) verse += "a ";
  const NwFile file = testing::ConvertToFile("L:1/4\nK:C", "^c" + std::string(40, 'c') + "|c|\nw:" + verse + "b");
  ASSERT_EQ(file.staves.size(), 2u);
  const std::string notes = FormatPlayedNotes(ReadPlayedNotes(file));
  EXPECT_EQ(notes.find("C5 1/4 \"a\""), std::string::npos) << notes;  // sharp up to the bar line
  EXPECT_NE(notes.find("bar 2: C5 1/4 \"b\""), std::string::npos) << notes;
  // Every syllable of the line stands under the staff its note went to.
  std::vector<int> syllables;
  for (const NwStaff& staff : file.staves) {
    int count = 0;
    for (const testing::RecordView& o : testing::Records(staff)) count += o.kind() == kind::kText && o.text() == "a";
    syllables.push_back(count);
  }
  EXPECT_EQ(syllables, (std::vector<int>{22, 19}));
}

// Field lines between continued lines take effect where they stand.
TEST(ConversionLoop, FieldLinesBetweenContinuedLines) {
  const NwFile file = testing::ConvertToFile("L:1/8\nM:6/8\nK:C", "GAB cde|\\\nM:9/8\nP:B\ncde fga bag|");
  ASSERT_EQ(file.staves.size(), 1u);
  int bar_x = 0;
  int label_x = 0;
  std::vector<int> numbers;
  std::vector<int> number_xs;
  for (const testing::RecordView& o : testing::Records(file.staves[0])) {
    if (o.kind() == kind::kBarLine && bar_x == 0) bar_x = o.signed_x();
    if (o.kind() == kind::kText && o.text() == "B") label_x = o.signed_x();
    if (o.kind() == kind::kTimeNumber) {
      numbers.push_back(TimeNumber(o.glyph()));
      number_xs.push_back(o.signed_x());
    }
  }
  // 6/8 at the staff start, 9/8 after the first bar line, the part's label after it.
  EXPECT_EQ(numbers, (std::vector<int>{6, 8, 9, 8}));
  ASSERT_EQ(number_xs.size(), 4u);
  EXPECT_GT(number_xs[2], bar_x);
  EXPECT_GE(label_x, number_xs[2]);
}

// What a staff shows of its voice: the notes' positions, its clef glyph and
// key signature, and the name at its left (empty when it has none).
struct VoiceStaff {
  std::vector<int> notes;
  int clef_glyph;
  int key;
  std::string name;
  bool operator==(const VoiceStaff&) const = default;
};

std::ostream& operator<<(std::ostream& out, const VoiceStaff& s) {
  out << "{notes";
  for (int n : s.notes) out << ' ' << n;
  return out << ", clef " << s.clef_glyph << ", key " << s.key << ", name \"" << s.name << "\"}";
}

VoiceStaff VoiceStaffOf(const NwStaff& staff) {
  const StaffStart start = StartOf(staff);
  std::string name;
  for (const testing::RecordView& o : testing::Records(staff)) {
    if (o.kind() == kind::kText && o.signed_x() == 40) name = o.text();
  }
  return {NotePositions(staff), start.clef_glyph, start.key, name};
}

// Several voices are set as a score: a system for each line of music, in it
// a staff for each voice in the order of %%score, else of declaration or
// first appearance; the first system shows each voice's name at its left,
// later ones its short name when it has one; a voice silent on a line rests.
TEST(ConversionLoop, VoicesAreSetAsSystems) {
  struct Case {
    const char* what;
    const char* header;
    const char* body;
    std::vector<VoiceStaff> staves;
  };
  const Case cases[] = {
      {"V: lines",
       "K:C",
       "V:1\nabc|\nV:2\nABC|\nV:1\ndef|\nV:2\nDEF|",
       {{{6, 7, 1}, 3, 0, "1"}, {{-1, 0, -6}, 3, 0, "2"}, {{2, 3, 4}, 3, 0, ""}, {{-5, -4, -3}, 3, 0, ""}}},
      {"each voice written whole, one after the other",
       "K:C",
       "V:1\nabc|\ndef|\nV:2\nABC|\nDEF|",
       {{{6, 7, 1}, 3, 0, "1"}, {{-1, 0, -6}, 3, 0, "2"}, {{2, 3, 4}, 3, 0, ""}, {{-5, -4, -3}, 3, 0, ""}}},
      {"names and a clef declared in the header",
       "V:1 name=\"Violin\"\nV:2 nm=\"Vc\" clef=bass\nK:G",
       "[V:1] abc|\n[V:2] A,B,C|",
       {{{6, 7, 1}, 3, 1, "Violin"}, {{4, 5, 6}, 2, 1, "Vc"}}},
      {"voices within one line",
       "K:C",
       "[V:1]abc|[V:2]ABC|\n[V:1]def|[V:2]DEF|",
       {{{6, 7, 1}, 3, 0, "1"}, {{-1, 0, -6}, 3, 0, "2"}, {{2, 3, 4}, 3, 0, ""}, {{-5, -4, -3}, 3, 0, ""}}},
      {"music before the first V: is the first voice's; the second rests there",
       "K:C",
       "abc|\nV:1\ndef|\nV:2\nABC|",
       {{{6, 7, 1}, 3, 0, "1"}, {{}, 3, 0, "2"}, {{2, 3, 4}, 3, 0, ""}, {{-1, 0, -6}, 3, 0, ""}}},
      {"in the order they first appear",
       "K:C",
       "V:T\nabc|\nV:B\nABC|\nV:A\nDEF|",
       {{{6, 7, 1}, 3, 0, "T"}, {{-1, 0, -6}, 3, 0, "B"}, {{-5, -4, -3}, 3, 0, "A"}}},
      {"in the order of %%score, voices merged by it on staves of their own",
       "%%score (B T) A\nK:C",
       "V:T\nabc|\nV:A\nDEF|\nV:B\nABC|",
       {{{-1, 0, -6}, 3, 0, "B"}, {{6, 7, 1}, 3, 0, "T"}, {{-5, -4, -3}, 3, 0, "A"}}},
      {"a voice the score order sets on another's staff shows that staff's clef",
       "%%score (T B)\nV:T clef=bass\nV:B\nK:C",
       "[V:T] A,B,C|\n[V:B] A,B,C|",
       {{{4, 5, 6}, 2, 0, "T"}, {{4, 5, 6}, 2, 0, "B"}}},
      {"later systems show the short names",
       "V:1 nm=\"Soprano\" snm=\"S.\"\nV:2 nm=\"Alto\"\nK:C",
       "V:1\nabc|\nV:2\nABC|\nV:1\ndef|\nV:2\nDEF|",
       {{{6, 7, 1}, 3, 0, "Soprano"}, {{-1, 0, -6}, 3, 0, "Alto"}, {{2, 3, 4}, 3, 0, "S."}, {{-5, -4, -3}, 3, 0, ""}}},
      {"a voice's fields are its own",
       "K:C",
       "V:1\nabc|\nV:2\nK:D\nABC|\nV:1\ndef|\nV:2\nDEF|",
       {{{6, 7, 1}, 3, 0, "1"}, {{-1, 0, -6}, 3, 2, "2"}, {{2, 3, 4}, 3, 0, ""}, {{-5, -4, -3}, 3, 2, ""}}},
      {"one voice shows no name", "V:1\nK:C", "abc|\nV:1\ndef|", {{{6, 7, 1}, 3, 0, ""}, {{2, 3, 4}, 3, 0, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const NwFile file = testing::ConvertToFile(c.header, c.body);
    EXPECT_EQ(file.staves.size(), c.staves.size());
    std::vector<VoiceStaff> staves;
    for (const NwStaff& staff : file.staves) staves.push_back(VoiceStaffOf(staff));
    EXPECT_EQ(staves, c.staves);
  }
}

// The voice %%score sets at the top of the systems is converted first: its
// first staff carries the title, which stays at the top of the page.
TEST(ConversionLoop, TheTopVoiceOfTheScoreCarriesThePageTop) {
  const NwFile file =
      testing::ConvertToFile("T:Order\n%%score B T\nV:T\nV:B clef=bass\nK:C", "[V:T] cdef|\n[V:B] C,D,E,F,|");
  ASSERT_EQ(file.staves.size(), 2u);
  EXPECT_EQ(VoiceStaffOf(file.staves[0]).name, "B");
  bool title = false;
  for (const testing::RecordView& o : testing::Records(file.staves[0])) {
    if (o.kind() == kind::kText && o.text() == "Order") {
      title = true;
      EXPECT_LT(o.signed_y(), file.staves[0].baseline - page::kStaffSpacing / 2);
    }
  }
  EXPECT_TRUE(title);
}

// The x of the bar lines after a staff's first note or rest.
std::vector<int> BarXs(const NwStaff& staff) {
  std::vector<int> xs;
  bool music = false;
  for (const testing::RecordView& o : testing::Records(staff)) {
    music = music || o.is_note_head() || o.is_rest();
    if (music && o.kind() == kind::kBarLine) xs.push_back(o.signed_x());
  }
  return xs;
}

// Within a system every bar line stands at one x on every staff, each bar as
// wide as its busiest voice needs: a bar of quick notes in one voice widens
// that bar on all. A voice that has no music on a line rests a whole bar for
// each bar of the first voice's staff, in its own meter.
TEST(ConversionLoop, TheBarLinesOfASystemStandStraightThrough) {
  struct Case {
    const char* what;
    const char* header;
    const char* body;
    std::size_t staves_per_system;
  };
  const Case cases[] = {
      {"two voices, the busy bar in the second", "L:1/8\nM:4/4\nK:C", "V:1\nc8|d8|e8|\nV:2\nCDEF GABc|D8|E8|", 2},
      {"four voices with other clefs and a pickup", "L:1/4\nM:3/4\nV:S\nV:A\nV:T clef=tenor\nV:B clef=bass\nK:F",
       "[V:S] c|f2 g|a3|\n[V:A] A|c2 c|c3|\n[V:T] F|A/B/c/d/ e|f3|\n[V:B] F,|F,2 E,|F,3|", 4},
      {"a line broken by the first voice's length, the other cut where it is", "L:1/16\nM:4/4\nK:C",
       "V:1\ncdefgabc' c'bagfedc cdefgabc' c'bagfedc|cdefgabc' c'bagfedc cdefgabc' c'bagfedc|"
       "cdefgabc' c'bagfedc cdefgabc' c'bagfedc|cdefgabc' c'bagfedc cdefgabc' c'bagfedc|\n"
       "V:2\nC16|D16|E16|F16|",
       2},
      {"the second voice silent on the first line", "L:1/4\nM:6/8\nK:C", "V:1\nc3/2 d3/2|e3|\nV:1\nf3|g3|\nV:2\nF3|G3|",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const NwFile file = testing::ConvertToFile(c.header, c.body);
    ASSERT_EQ(file.staves.size() % c.staves_per_system, 0u);
    for (std::size_t first = 0; first < file.staves.size(); first += c.staves_per_system) {
      const std::vector<int> bars = BarXs(file.staves[first]);
      EXPECT_FALSE(bars.empty());
      for (std::size_t k = first + 1; k < first + c.staves_per_system; ++k) {
        EXPECT_EQ(BarXs(file.staves[k]), bars) << "staff " << k + 1;
        EXPECT_LT(file.staves[k - 1].baseline, file.staves[k].baseline);
      }
    }
  }
}

// The file counts its staves in one byte: the staves of all voices together
// are at most 255, however few lines they come from.
TEST(ConversionLoop, StavesOfAllVoicesPastTheLastOneTheFileHoldsStop) {
  std::string body;
  for (int k = 0; k < 128; ++k) body += "[V:1]abc|[V:2]ABC|\n";
  const MemoryRun fits = testing::Convert(testing::Tune("K:C", body.substr(0, body.size() - 19)));
  EXPECT_EQ(testing::ReadSuccessfulRun(fits).staves.size(), 254u);
  const MemoryRun run = testing::Convert(testing::Tune("K:C", body));
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(run.output_left);
  EXPECT_EQ(testing::LastLine(run), "Writing objects...Too many staves in song #1.");
}

TEST(ConversionLoop, EndingLeftOpenAtTheEndOfALineGoesOn) {
  // "|1" opens an ending that no bar closes on its line: its bracket reaches
  // the staff's last note, and goes on over the next staff, without a hook
  // or a number, from where the music starts to the end of its last note.
  const NwFile file = testing::ConvertToFile("L:1/4\nK:C", "c|1d\nc|d");
  ASSERT_EQ(file.staves.size(), 2u);
  const NwStaff& first = file.staves[0];
  ASSERT_EQ(first.objects.size(), 8u);  // clef, key signature, c, bar line, d, hook, number, line
  EXPECT_EQ(first.objects[5].As<NwLine>()->dy, -10);
  EXPECT_EQ(first.objects[5].x, first.objects[3].x);
  EXPECT_EQ(testing::TextOf(first.objects[6]), "1.");
  const NwLine& over_first = *first.objects[7].As<NwLine>();
  EXPECT_EQ(first.objects[7].x + over_first.dx, first.objects[3].x);  // drawn back to the bar line
  EXPECT_GT(first.objects[7].x, first.objects[4].x);                  // from past the last note
  const NwStaff& second = file.staves[1];
  ASSERT_EQ(second.objects.size(), 6u);  // clef, key signature, c, the bracket's line, bar line, d
  const NwObject& line = second.objects[3];
  EXPECT_EQ(line.x, second.objects[2].x);
  EXPECT_EQ(line.y, second.baseline - 37);
  EXPECT_EQ(line.x + line.As<NwLine>()->dx, second.objects[5].x + 8);
  for (const NwObject& o : second.objects) EXPECT_EQ(o.As<NwText>(), nullptr);
}

TEST(ConversionLoop, LengthFieldWithoutANoteValueStopsTheConversion) {
  struct Case {
    const char* header;
    const char* body;
    const char* field;
  };
  const Case cases[] = {
      {"L:1/3\nK:C", "abc|", "1/3"},
      {"L:1/\nK:C", "abc|", "1/"},
      {"L:c\nK:C", "abc|", "c"},
      {"K:C", "abc|\nL: 1/ 6\ndef|", "1/6"},  // an inline field line loses its blanks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    const MemoryRun run = testing::Convert(testing::Tune(c.header, c.body));
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(run.output_left);
    EXPECT_EQ(testing::LastLine(run), std::string("Writing objects...Invalid note length: \"") + c.field + "\"");
  }
}

}  // namespace
}  // namespace stavix

namespace stavix {
namespace {

// The bars of a long music line: `count` bars of `bars`, in turn.
std::string LongBars(std::size_t first, std::size_t count) {
  const char* const bars[] = {"ABcd efga", "gfed cBAG", "\"Am\"A2c2 e2a2", "(3ABc d2 [CEG]2 z2", "{g}A>B c<d e2-e2"};
  std::string music;
  for (std::size_t k = first; k < first + count; ++k) music += std::string(bars[k % 5]) + "|";
  return music;
}

// A music line of any length is read whole: every bar of a line of 40 bars
// and 560 characters is on the page, broken into staves as the same music
// written as continued lines is, with its words under every note.
TEST(ConversionLoop, ALongMusicLineIsReadWhole) {
  const std::string header = "T:Long\nM:4/4\nL:1/8\nK:G";
  std::string continued;
  for (std::size_t part = 0; part < 4; ++part) continued += LongBars(part * 10, 10) + (part < 3 ? " \\\n" : "");
  std::string words = "w:";
  for (int k = 0; k < 200; ++k) words += " la";
  struct Case {
    const char* name;
    std::string after;  // the lines after the music
  };
  const Case cases[] = {{"music alone", ""}, {"with its words", "\n" + words}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MemoryRun whole = testing::Convert(testing::Tune(header, LongBars(0, 40) + c.after));
    const MemoryRun written = testing::Convert(testing::Tune(header, continued + c.after));
    const std::string notes = FormatPlayedNotes(ReadPlayedNotes(testing::ReadSuccessfulRun(whole)));
    std::size_t bars = 0;
    for (std::size_t at = notes.find("  bar "); at != std::string::npos; at = notes.find("  bar ", at + 1)) ++bars;
    EXPECT_EQ(bars, 40u) << notes;
    EXPECT_EQ(whole.output, written.output);
  }
}

// A comment line of any length is read over whole; a line past the bound
// of the memory a line takes stops the run, never cut.
TEST(ConversionLoop, LongCommentLinesAndTheBoundOfALine) {
  const std::string comment = "%" + std::string(100000, 'x');
  const MemoryRun plain = testing::Convert(testing::Tune("T:T\nK:G", "GAB|"));
  const MemoryRun commented = testing::Convert(testing::Tune("T:T\n" + comment + "\nK:G", comment + "\nGAB|"));
  EXPECT_EQ(commented.status, 0);
  EXPECT_EQ(commented.output, plain.output);
  const MemoryRun too_long = testing::Convert(testing::Tune("T:T\nK:G", std::string(kLongestLine + 1, 'a')));
  EXPECT_EQ(too_long.status, 1);
  EXPECT_FALSE(too_long.output_left);
  EXPECT_EQ(too_long.failure, kLineTooLong);
}

}  // namespace
}  // namespace stavix
