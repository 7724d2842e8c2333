#include "finish/words_placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "support/conversion.h"
#include "support/record_view.h"

namespace stavix {
namespace {

using testing::ConvertToFile;
using testing::PageText;

// A syllable under a note: the note's number on the staff (notes and chords,
// from 1), the text, its x less the note's x, its verse (its text line from
// the top under the staff).
struct Sung {
  int note;
  std::string text;
  int dx;
  int verse;
  friend bool operator==(const Sung&, const Sung&) = default;
};

std::ostream& operator<<(std::ostream& out, const Sung& s) {
  return out << "{" << s.note << ", \"" << s.text << "\", " << s.dx << ", " << s.verse << "}";
}

// The x of every note and chord of the staff, in order.
std::vector<int> NoteXs(const NwStaff& staff) {
  std::vector<int> xs;
  for (const testing::RecordView& o : testing::Records(staff)) {
    if (o.is_note_head() && !o.is_grace_note() && (xs.empty() || xs.back() != o.signed_x())) xs.push_back(o.signed_x());
  }
  return xs;
}

// The texts of the words under the staff: below its bottom line, in the
// lines that follow the first one a line (11 units) apart.
std::vector<PageText> WordTexts(const NwStaff& staff) {
  std::vector<PageText> below;
  for (const PageText& t : testing::TextsOf(staff, text_style::kAnnotation)) {
    if (t.y > staff.baseline + 12) below.push_back(t);
  }
  std::stable_sort(below.begin(), below.end(), [](const PageText& a, const PageText& b) { return a.y < b.y; });
  std::vector<PageText> words;
  for (const PageText& t : below) {
    if (!words.empty() && t.y > words.back().y + 11) break;
    words.push_back(t);
  }
  return words;
}

// Every syllable under the staff with the note whose head its middle stands under.
std::vector<Sung> SungOn(const NwStaff& staff) {
  const std::vector<int> notes = NoteXs(staff);
  const std::vector<PageText> words = WordTexts(staff);
  std::vector<int> rows;
  for (const PageText& t : words) rows.push_back(t.y);
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  std::vector<Sung> sung;
  for (const PageText& t : words) {
    const int middle = t.x + 3 * static_cast<int>(t.text.size());
    std::size_t k = 0;
    for (std::size_t n = 1; n < notes.size(); ++n) {
      if (std::abs(notes[n] + 4 - middle) < std::abs(notes[k] + 4 - middle)) k = n;
    }
    const auto verse = std::lower_bound(rows.begin(), rows.end(), t.y) - rows.begin() + 1;
    sung.push_back({static_cast<int>(k + 1), t.text, t.x - notes[k], static_cast<int>(verse)});
  }
  std::sort(sung.begin(), sung.end(),
            [](const Sung& a, const Sung& b) { return a.note != b.note ? a.note < b.note : a.verse < b.verse; });
  return sung;
}

// A syllable centred under its note starts 4 - 3 × its length after the note's x.
int Centred(const std::string& text) { return 4 - 3 * static_cast<int>(text.size()); }

Sung At(int note, const std::string& text, int verse = 1) { return {note, text, Centred(text), verse}; }

TEST(SongWords, EachSyllableStandsCentredUnderTheNoteItIsSungTo) {
  struct Case {
    const char* what;
    std::string body;
    std::vector<Sung> sung;  // on the first staff
  };
  const char* const kEight = "C D E F|G A B c|\n";
  auto with = [&](const char* words) { return std::string(kEight) + words; };
  const Case cases[] = {
      {"blanks part the syllables", with("w:one two three"), {At(1, "one"), At(2, "two"), At(3, "three")}},
      {"a hyphen parts the syllables of a word and shows after the first",
       with("w:Hap-py birth-day"),
       {At(1, "Hap-"), At(2, "py"), At(3, "birth-"), At(4, "day")}},
      {"a hyphen after another is a note of its own",
       with("w:syll-a--ble"),
       {At(1, "syll-"), At(2, "a-"), At(4, "ble")}},
      {"so is a hyphen after a blank", with("w:syll-a -ble"), {At(1, "syll-"), At(2, "a-"), At(4, "ble")}},
      {"an underscore holds the syllable over one more note", with("w:time__ x"), {At(1, "time"), At(4, "x")}},
      {"a hyphen, then an underscore", with("w:a-_ b"), {At(1, "a-"), At(3, "b")}},
      {"a star leaves a note without a syllable", with("w:* a * b"), {At(2, "a"), At(4, "b")}},
      {"a tilde joins words under one note and shows as a blank",
       with("w:of~the day"),
       {At(1, "of the"), At(2, "day")}},
      {"a backslash and a hyphen show as a hyphen in the syllable", with("w:x\\-ray b"), {At(1, "x-ray"), At(2, "b")}},
      {"a bar mark moves on to the first note after the next bar line", with("w:a | b"), {At(1, "a"), At(5, "b")}},
      {"a bar mark where the bar's notes all have syllables moves nothing",
       with("w:a b c d | e"),
       {At(1, "a"), At(2, "b"), At(3, "c"), At(4, "d"), At(5, "e")}},
      {"a bar mark first waits for the first bar line", with("w:| a"), {At(5, "a")}},
      {"each bar mark passes one bar line", with("w:a||b"), {At(1, "a")}},
      {"syllables left when the notes run out are not shown",
       with("w:1 2 3 4 5 6 7 8 9"),
       {At(1, "1"), At(2, "2"), At(3, "3"), At(4, "4"), At(5, "5"), At(6, "6"), At(7, "7"), At(8, "8")}},
      {"a backslash form and UTF-8 show the page's letters, letters beyond it their base letter",
       with("w:caf\\'e na\xc3\xafve l\xc7\x9c"),
       {At(1, "caf\xE9"), At(2, "na\xEFve"), At(3, "l\xFC")}},
      {"a w: line ending in a backslash goes on in the next",
       with("w:a b \\\nw:c d"),
       {At(1, "a"), At(2, "b"), At(3, "c"), At(4, "d")}},
      {"a +: line goes on with the w: line before it",
       with("w:a b\n+:c d"),
       {At(1, "a"), At(2, "b"), At(3, "c"), At(4, "d")}},
      {"a second w: line is the second verse, a text line lower",
       with("w:a b\nw:x y z"),
       {At(1, "a"), At(1, "x", 2), At(2, "b"), At(2, "y", 2), At(3, "z", 2)}},
      {"an empty w: line holds no verse", with("w:a\nw:\nw:b"), {At(1, "a"), At(1, "b", 2)}},
      {"comments and other fields between the music and its words",
       with("%words\nW:after\nw:a b"),
       {At(1, "a"), At(2, "b")}},
      {"an empty w: line that a +: line goes on with", with("w:\n+:a b"), {At(1, "a"), At(2, "b")}},
      {"rests and grace notes take no syllable, a chord takes one",
       "C z {g}D [EG] F|\nw:a b c d",
       {At(1, "a"), At(2, "b"), At(3, "c"), At(4, "d")}},
      {"a tied note takes a syllable of its own", "C2- C2 D2|\nw:a b c", {At(1, "a"), At(2, "b"), At(3, "c")}},
      {"a star passes over a rest to the next note", "C z D E|\nw:a * b", {At(1, "a"), At(3, "b")}},
      {"the words go with the music line before them", "C D|\nw:a b\nE F|\nw:c d", {At(1, "a"), At(2, "b")}},
      {"lines joined by a backslash: the words after each go with its notes",
       "C D|\\\nw:a b\nE F|\nw:c d",
       {At(1, "a"), At(2, "b"), At(3, "c"), At(4, "d")}},
      {"lines joined by a backslash: words after the last start at the first line without any",
       "C D|\\\nE F|\nw:a b c d",
       {At(1, "a"), At(2, "b"), At(3, "c"), At(4, "d")}},
  };
  for (const Case& c : cases) {
    const NwFile file = ConvertToFile("L:1/4\nK:C", c.body);
    ASSERT_FALSE(file.staves.empty()) << c.what;
    EXPECT_EQ(SungOn(file.staves[0]), c.sung) << c.what;
  }
}

// A bar of `notes` eighth notes, sung to one syllable each, the last `last`.
std::string OneBarSung(int notes, const std::string& last) {
  std::string body = std::string(static_cast<std::size_t>(notes), 'C') + "|\nw:";
  for (int k = 1; k < notes; ++k) body += "a ";
  return body + last;
}

TEST(SongWords, ASyllablePastAShortStaffsEndStaysUnderItsNoteAndTheStaffGoesOn) {
  // A staff that keeps its natural spacing ends 2 after its last object; its
  // last syllable stays centred under its note and the staff is drawn out
  // under it.
  struct Case {
    const char* what;
    const char* header;
    std::string body;
  };
  const Case cases[] = {
      {"a short last staff", "L:1/4\nK:C", "c d|]\nw:a Wonderfully"},
      {"a staff of one bar", "L:1/8\nK:C", OneBarSung(20, "Wonderfully")},
      {"a staff cut inside a bar too wide for one", "L:1/8\nK:C", OneBarSung(60, "Wonderfully")},
  };
  for (const Case& c : cases) {
    const NwFile file = ConvertToFile(c.header, c.body);
    ASSERT_FALSE(file.staves.empty()) << c.what;
    const NwStaff& staff = file.staves[0];
    const std::vector<Sung> sung = SungOn(staff);
    const std::vector<int> notes = NoteXs(staff);
    ASSERT_FALSE(sung.empty()) << c.what;
    const Sung& last = sung.back();
    EXPECT_EQ(last.note, static_cast<int>(notes.size())) << c.what << ": " << last;
    EXPECT_EQ(last.dx, Centred(last.text)) << c.what << ": " << last;
    EXPECT_EQ(static_cast<int>(staff.end_x), notes.back() + last.dx + 6 * static_cast<int>(last.text.size())) << c.what;
  }
  // A staff that would end near the page's right edge runs to it, and no
  // syllable passes the edge.
  const NwFile file = ConvertToFile("L:1/8\nK:C", OneBarSung(29, "Wonderfully"));
  const NwStaff& staff = file.staves.at(0);
  EXPECT_EQ(staff.end_x, 960);
  const std::vector<PageText> words = WordTexts(staff);
  ASSERT_FALSE(words.empty());
  EXPECT_EQ(words.back().x + 6 * static_cast<int>(words.back().text.size()), 960);
}

TEST(SongWords, VersesStandBelowTheStaffClearOfItsLowNotes) {
  struct Case {
    const char* what;
    const char* body;
    std::vector<int> rows;  // the y of each verse, less the baseline
  };
  const Case cases[] = {
      {"under notes in the staff", "e f g|\nw:a b c\nw:a b c", {20, 31}},
      {"under the stems of notes on the middle line", "B c d|\nw:a b c", {22}},
      {"under a note below the staff", "A, B, C|\nw:a b c", {29}},
      // The verses keep clear of the low notes: the staff below moves down.
      {"two verses under a note below the staff", "A, B, C|\nw:a b c\nw:a b c", {29, 40}},
      {"five verses", "e f g|\nw:a\nw:b\nw:c\nw:d\nw:e", {20, 31, 42, 53, 64}},
  };
  for (const Case& c : cases) {
    const NwFile file = ConvertToFile("L:1/4\nK:C", c.body);
    const NwStaff& staff = file.staves.at(0);
    std::vector<int> rows;
    for (const PageText& t : WordTexts(staff)) {
      const int row = t.y - staff.baseline;
      if (std::find(rows.begin(), rows.end(), row) == rows.end()) rows.push_back(row);
    }
    EXPECT_EQ(rows, c.rows) << c.what;
  }
}

// The lines of text under the last staff, from its baseline down, with their
// x: the texts below the verses that start at the page's left margin.
std::vector<PageText> WordsAfterTune(const NwFile& file) {
  const NwStaff& last = file.staves.back();
  std::vector<PageText> lines;
  for (PageText t : testing::TextsOf(last, text_style::kAnnotation)) {
    if (t.y < last.baseline + 45 || (t.x != 40 && (lines.empty() || lines.back().y != t.y - last.baseline))) continue;
    t.y -= last.baseline;
    if (!lines.empty() && lines.back().y == t.y && lines.back().text.size() % 12 == 0) {
      lines.back().text += t.text;  // the next piece of the same line
    } else {
      lines.push_back(t);
    }
  }
  return lines;
}

TEST(SongWords, WordsAfterTheTuneStandUnderTheLastStaff) {
  const std::string long_line = "W:" + std::string(100, 'a') + " " + std::string(60, 'b');
  struct Case {
    const char* what;
    std::string header;
    std::string body;
    std::vector<PageText> lines;  // y from the last staff's baseline
  };
  const Case cases[] = {
      {"W: lines of the header and the body, in their order; an empty one is an empty line",
       "W:First\nL:1/4\nK:C",
       "W:Second\ncd|\nW:\nW:Third",
       {{40, 56, 1, "First"}, {40, 67, 1, "Second"}, {40, 89, 1, "Third"}}},
      {"a W: line after the last staff's words", "L:1/4\nK:C", "cd|\nw:a b\nW:End", {{40, 56, 1, "End"}}},
      {"the W: lines of a tune in two voices, once each",
       "L:1/4\nK:C",
       "V:1\ncd|\nW:One\nV:2\nef|\nW:Two",
       {{40, 56, 1, "One"}, {40, 67, 1, "Two"}}},
      {"a W: line between two lines joined by a backslash",
       "L:1/4\nK:C",
       "cd|\\\nW:Between\nef|\nW:End",
       {{40, 56, 1, "Between"}, {40, 67, 1, "End"}}},
      {"a +: line goes on with the W: line; texts decoded as the others are",
       "L:1/4\nK:C",
       "cd|\nW:Caf\\'e\n+:au lait",
       {{40, 56, 1, "Caf\xE9 au lait"}}},
      {"a line longer than the page goes on in the next, parted at a blank",
       "L:1/4\nK:C",
       "cd|\n" + long_line,
       {{40, 56, 1, std::string(100, 'a')}, {40, 67, 1, std::string(60, 'b')}}},
      {"every verse stands under its notes, the W: line after the last of them",
       "L:1/4\nK:C",
       "cd|\nw:a b\nw:c d\nw:Hap-py\nw:x y\nef|\nw:e f\nw:g h\nw:birth-day\nW:End",
       {{40, 64, 1, "End"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WordsAfterTune(ConvertToFile(c.header, c.body)), c.lines) << c.what;
  }
}

// In a score each voice's verses stand under its own staff of every system:
// the second voice's under its staff of the first system, none under the
// rests it has in the second.
TEST(SongWords, TheWordsOfEachVoiceStandUnderItsStaves) {
  const NwFile file = ConvertToFile(
      "L:1/4\nK:C", "V:1\ncd|\nw:a b\nw:A B\nV:2\nef|\nw:c d\nV:1\ngf|\nw:e f\nV:2\nV:1\nga|\nV:2\nag|\nw:g h");
  ASSERT_EQ(file.staves.size(), 6u);
  EXPECT_EQ(SungOn(file.staves[0]), (std::vector<Sung>{At(1, "a"), At(1, "A", 2), At(2, "b"), At(2, "B", 2)}));
  EXPECT_EQ(SungOn(file.staves[1]), (std::vector<Sung>{At(1, "c"), At(2, "d")}));
  EXPECT_EQ(SungOn(file.staves[2]), (std::vector<Sung>{At(1, "e"), At(2, "f")}));
  EXPECT_EQ(SungOn(file.staves[3]), std::vector<Sung>{});
  EXPECT_EQ(SungOn(file.staves[4]), std::vector<Sung>{});
  EXPECT_EQ(SungOn(file.staves[5]), (std::vector<Sung>{At(1, "g"), At(2, "h")}));
}

TEST(SongWords, WordsThatPassAStaffsObjectsBreakItsMusic) {
  // 130 notes and their syllables (127 fit on a line of 255 characters) are
  // more objects than a staff holds: the music is broken onto staves that
  // hold it with its words, every syllable under its note.
  std::string music;
  std::string words = "w:";
  for (int k = 0; k < 130; ++k) {
    music += "c";
    words += "a ";
  }
  const NwFile file = ConvertToFile("L:1/16\nK:C", music + "|\n" + words + "\nc|\nw:end");
  ASSERT_GE(file.staves.size(), 3u);
  std::size_t sung = 0;
  for (std::size_t k = 0; k + 1 < file.staves.size(); ++k) {
    EXPECT_FALSE(WordTexts(file.staves[k]).empty()) << "staff " << k + 1;
    sung += SungOn(file.staves[k]).size();
  }
  EXPECT_EQ(sung, 127u);
  EXPECT_TRUE(WordsAfterTune(file).empty());
  EXPECT_EQ(SungOn(file.staves.back()), std::vector<Sung>{At(1, "end")});
}

TEST(SongWords, MusicMovesApartSoThatSyllablesNeverTouch) {
  // Sixteenths at their own spacing leave 24 units from note to note, too
  // little for these words; the last staff is not stretched.
  const NwFile file = ConvertToFile("L:1/16\nK:C", "cdef gabc'|]\nw:Won-der-ful-ly, mar-vel-lous-ly");
  const std::vector<PageText> words = WordTexts(file.staves.at(0));
  ASSERT_EQ(words.size(), 8u);
  for (std::size_t k = 1; k < words.size(); ++k) {
    EXPECT_GE(words[k].x, words[k - 1].x + 6 * static_cast<int>(words[k - 1].text.size()) + 4) << words[k].text;
  }
  const std::vector<Sung> sung = SungOn(file.staves.at(0));
  for (const Sung& s : sung) EXPECT_EQ(s.dx, Centred(s.text)) << s.text;
}

TEST(SongWords, MarksUnderTheStaffGoAboveItWhenItHasWords) {
  // Without words, dynamics stand under the staff; with them, above it, as
  // in vocal music, and the words take their place.
  for (const bool words : {false, true}) {
    const NwFile file = ConvertToFile("L:1/4\nK:C", std::string("!mf!c d|") + (words ? "\nw:la la" : ""));
    const NwStaff& staff = file.staves.at(0);
    const std::vector<PageText> marks = testing::TextsOf(staff, text_style::kAnnotation);
    ASSERT_FALSE(marks.empty());
    EXPECT_EQ(marks[0].text, "mf");
    EXPECT_EQ(marks[0].y > staff.baseline, !words) << marks[0].y;
    if (words) {
      EXPECT_EQ(SungOn(staff), (std::vector<Sung>{At(1, "la"), At(2, "la")}));
    }
  }
}

TEST(SongWords, TunesWithoutWordsKeepTheirObjects) {
  const NwFile with = ConvertToFile("L:1/4\nK:C", "cd|\nw:a b");
  const NwFile without = ConvertToFile("L:1/4\nK:C", "cd|");
  ASSERT_EQ(with.staves.size(), 1u);
  ASSERT_EQ(with.staves[0].objects.size(), without.staves[0].objects.size() + 2);
  for (std::size_t k = 0; k < without.staves[0].objects.size(); ++k) {
    EXPECT_EQ(with.staves[0].objects[k], without.staves[0].objects[k]) << k;
  }
}

}  // namespace
}  // namespace stavix
