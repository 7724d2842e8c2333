#include "scan/text_objects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/page_geometry.h"
#include "core/page_reading.h"
#include "core/staff_draft.h"
#include "support/conversion.h"
#include "support/record_view.h"

namespace stavix {
namespace {

using testing::ConvertToFile;
using testing::StaffState;

struct Piece {
  std::uint16_t x;
  std::uint16_t y;
  std::string text;
  friend bool operator==(const Piece&, const Piece&) = default;
};

std::ostream& operator<<(std::ostream& out, const Piece& p) {
  return out << "{" << p.x << ", " << p.y << ", \"" << p.text << "\"}";
}

struct Mark {
  std::uint16_t x;
  std::uint16_t y;
  friend bool operator==(const Mark&, const Mark&) = default;
};

std::ostream& operator<<(std::ostream& out, const Mark& m) { return out << "{" << m.x << ", " << m.y << "}"; }

std::string PieceText(const ConversionState& state, unsigned index) {
  const std::size_t count = testing::RecordAt(state, index).at(offset::kCharacterCount);
  std::string text;
  for (std::size_t k = 0; k < count; ++k) {
    text += static_cast<char>(testing::RecordAt(state, index).at(offset::kCharacters + static_cast<int>(k)));
  }
  return text;
}

// The text pieces from `from` up to the counter, checking what every piece shares.
std::vector<Piece> Pieces(const ConversionState& state, unsigned from, unsigned counter, std::uint8_t style,
                          bool fixed) {
  std::vector<Piece> pieces;
  for (unsigned k = from; k < counter; ++k) {
    EXPECT_EQ(ObjectKind(state.draft, k), kind::kText) << k;
    EXPECT_EQ(testing::RecordAt(state, k).at(offset::kGlyph), glyph::kPlain) << k;
    EXPECT_EQ(testing::RecordAt(state, k).at(offset::kTextStyle), style) << k;
    EXPECT_EQ(SideAt(state.draft, k).fixed, fixed ? 1 : 0) << k;
    const int count = testing::RecordAt(state, k).at(offset::kCharacterCount);
    for (int at = offset::kCharacters + count; at < 22; ++at) EXPECT_EQ(testing::RecordAt(state, k).at(at), 0) << k;
    pieces.push_back({ObjectX(state.draft, k), ObjectY(state.draft, k), PieceText(state, k)});
  }
  return pieces;
}

TEST(TextSplitter, CutsIntoPiecesOfTwelve) {
  struct Case {
    std::string text;
    std::vector<Piece> pieces;  // at x 100, y 50, 7 units per character
  };
  const Case cases[] = {
      {"", {{100, 50, ""}}},
      {"abcdefghijk", {{100, 50, "abcdefghijk"}}},
      {"abcdefghijkl", {{100, 50, "abcdefghijkl"}, {184, 50, ""}}},
      {"abcdefghijklm", {{100, 50, "abcdefghijkl"}, {184, 50, "m"}}},
      {"abcdefghijklmnopqrstuvwx", {{100, 50, "abcdefghijkl"}, {184, 50, "mnopqrstuvwx"}, {268, 50, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    for (bool fixed : {false, true}) {
      ConversionState state = StaffState();
      unsigned counter = 5;
      SplitText(state.draft, counter, Text(c.text), {3, 7, 100, 50, fixed});
      EXPECT_EQ(counter, 5 + c.pieces.size());
      EXPECT_EQ(Pieces(state, 5, counter, 3, fixed), c.pieces);
    }
  }
}

TEST(TitleObjects, AccentsAndCharacterSets) {
  struct Case {
    const char* title;
    const char* text;
    std::uint16_t x;
    std::vector<Mark> marks;
  };
  const Case cases[] = {
      {"Caf\\'e", "Cafe", 457, {{492, 4}}},
      {"Cafe/", "Cafe", 457, {{492, 4}}},
      {"E/tude", "Etude", 452, {{457, 0}}},
      {"A/da/", "Ada", 462, {{467, 0}, {487, 4}}},
      {"Ab/c", "Ab/c", 457, {}},
      {"/abc", "/abc", 457, {}},
      {"Ne'er", "Neer", 457, {}},
      {"O'Brien", "O'Brien", 442, {}},
      {"x\\'ya",
       "x\xFD"
       "a",
       462,
       {}},
      // UTF-8, then the Windows Western code page where the bytes are no UTF-8.
      {"Caf\xC3\xA9", "Cafe", 457, {{492, 4}}},
      {"Caf\xE9", "Cafe", 457, {{492, 4}}},
      {"\xC3\x89tude", "Etude", 452, {{457, 0}}},
      {"\xC9tude", "Etude", 452, {{457, 0}}},
      {"\xE9\xE9", "ee", 467, {{472, 4}, {482, 4}}},
      {"\xC3\xA0\xC3\xB1\xC3\xA7\xC3\xBC\xC3\xBF", "\xE0\xF1\xE7\xFC\xFF", 452, {}},
      {"\xE0\xF1\xE7\xFC\xFF", "\xE0\xF1\xE7\xFC\xFF", 452, {}},
      {"\xC3\xA6\xC3\xB8\xC3\x9F\xE2\x82\xAC\xE2\x99\xAF", "\xE6\xF8\xDF\x80?", 452, {}},
      {"\xE6\xF8\xDF", "\xE6\xF8\xDF", 462, {}},
      {"\x93Hi\x94", "\x93Hi\x94", 457, {}},
      // A combining acute after a vowel makes the acute vowel, marked as the others.
      {"Cafe\xCC\x81", "Cafe", 457, {{492, 4}}},
      // Beyond the code page: the base letter, a marked one where the page has it.
      {"l\xC7\x9C", "l\xFC", 467, {}},
      {"\xC4\x8C"
       "esk\xC3\xA1",
       "Ceska",
       452,
       {{497, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    ConversionState state = StaffState();
    state.header.title = Text(c.title);
    unsigned counter = 2;
    PlaceTitleObjects(state, counter);
    const unsigned marks_end = 2 + static_cast<unsigned>(c.marks.size());
    std::vector<Mark> marks;
    for (unsigned k = 2; k < marks_end; ++k) {
      EXPECT_EQ(ObjectKind(state.draft, k), kind::kLine) << k;
      EXPECT_EQ(testing::RecordAt(state, k).at(offset::kGlyph), glyph::kPlain) << k;
      EXPECT_EQ(testing::RecordAt(state, k).at(offset::kDx), 254) << k;
      EXPECT_EQ(testing::RecordAt(state, k).at(offset::kDx + 1), 255) << k;
      EXPECT_EQ(testing::RecordAt(state, k).at(offset::kDy), 2) << k;
      EXPECT_EQ(testing::RecordAt(state, k).at(offset::kDy + 1), 0) << k;
      EXPECT_TRUE(SideAt(state.draft, k).fixed) << k;
      marks.push_back({ObjectX(state.draft, k), ObjectY(state.draft, k)});
    }
    EXPECT_EQ(marks, c.marks);
    EXPECT_EQ(Pieces(state, marks_end, counter, text_style::kTitle, true), (std::vector<Piece>{{c.x, 4, c.text}}));
  }
}

TEST(TitleObjects, EmptyTitlePlacesNothing) {
  ConversionState state = StaffState();
  unsigned counter = 2;
  PlaceTitleObjects(state, counter);
  EXPECT_EQ(counter, 2u);
}

TEST(CreditObjects, ComposerAndOriginLines) {
  struct Case {
    std::vector<const char*> composers;
    const char* origin;
    const char* rhythm;
    std::vector<Piece> composer_pieces;
    std::vector<Piece> origin_pieces;
  };
  const Case cases[] = {
      {{"Bach."}, "Irish", "", {{910, 6, "Bach."}}, {{920, 21, "Irish"}}},
      {{}, "Irish", "", {}, {{920, 6, "Irish"}}},
      {{}, "", "Reel", {}, {{920, 6, " Reel"}}},
      {{"Bach."}, "Irish", "Reel", {{910, 6, "Bach."}}, {{880, 21, "Irish Reel"}}},
      {{"Bach."}, "", "", {{910, 6, "Bach."}}, {}},
      {{"J. S. Bach, 1"}, "", "", {{830, 6, "J. S. Bach, "}, {950, 6, "1"}}, {}},
      {{}, "", "", {}, {}},
      // Every C: line, one under another; the origin line under the last.
      {{"Trad.", "arr. Lee"}, "Irish", "", {{910, 6, "Trad."}, {880, 17, "arr. Lee"}}, {{920, 32, "Irish"}}},
      {{"A", "B", "C"}, "O", "", {{950, 6, "A"}, {950, 17, "B"}, {950, 28, "C"}}, {{952, 43, "O"}}},
      // Three at most at the top of the page: the others go after the tune.
      {{"A", "B", "C", "D"}, "", "", {{950, 6, "A"}, {950, 17, "B"}, {950, 28, "C"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.composers.size()) + " composers|" + c.origin + "|" + c.rhythm);
    ConversionState state = StaffState();
    for (const char* composer : c.composers) state.header.composers[state.header.composer_count++] = Text(composer);
    state.header.origin = Text(c.origin);
    state.header.rhythm = Text(c.rhythm);
    unsigned counter = 2;
    PlaceCreditObjects(state, counter);
    const unsigned composer_end = 2 + static_cast<unsigned>(c.composer_pieces.size());
    EXPECT_EQ(counter, composer_end + c.origin_pieces.size());
    EXPECT_EQ(Pieces(state, 2, composer_end, text_style::kComposer, true), c.composer_pieces);
    EXPECT_EQ(Pieces(state, composer_end, counter, text_style::kOriginRhythm, true), c.origin_pieces);
  }
}

// A credit line that would touch the title or the subtitle (a long one)
// stands under them, and the lines after it follow it; short lines keep
// their place at the right.
TEST(CreditObjects, LinesThatWouldTouchTheTitleGoUnderIt) {
  const std::string long_line(60, 'w');  // 600 units: from x 360, across the title's middle
  struct Case {
    const char* what;
    const char* subtitle;
    std::vector<std::string> composers;
    std::vector<std::uint16_t> ys;  // of each composer line's first piece, then the origin line's
  };
  const Case cases[] = {
      {"short lines beside the title", "", {"Bach.", "arr. Lee"}, {6, 17, 32}},
      {"a long first line under the title", "", {long_line, "arr. Lee"}, {19, 30, 45}},
      {"a long second line under the subtitle", "Or the Other", {"Bach.", long_line}, {6, 30, 45}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConversionState state = StaffState();
    state.header.title = Text("A Title");
    state.header.subtitle = Text(c.subtitle);
    for (const std::string& composer : c.composers) {
      state.header.composers[state.header.composer_count++] = Text(composer);
    }
    state.header.origin = Text("Irish");
    unsigned counter = 2;
    PlaceTitleObjects(state, counter);
    const unsigned first_credit = counter;
    PlaceCreditObjects(state, counter);
    std::vector<std::uint16_t> ys;
    for (unsigned k = first_credit; k < counter; ++k) {
      const NwText& piece = *FieldsAt<NwText>(state.draft, k);
      const bool first_piece = k == first_credit || ObjectY(state.draft, k - 1) != ObjectY(state.draft, k) ||
                               FieldsAt<NwText>(state.draft, k - 1)->style != piece.style;
      if (first_piece) ys.push_back(ObjectY(state.draft, k));
      EXPECT_TRUE(SideAt(state.draft, k).page_header) << k;
    }
    EXPECT_EQ(ys, c.ys);
  }
}

// The C: lines the top of the page has no room for are printed after the
// tune, after its words, an empty line before them.
TEST(CreditObjects, FurtherComposerLinesAfterTheTune) {
  const NwFile file = ConvertToFile("C:One\nC:Two\nC:Three\nC:Four\nC:Five", "abc|\nW:A word");
  ASSERT_EQ(file.staves.size(), 1u);
  std::vector<std::string> after;
  for (const testing::PageText& text : testing::TextsOf(file.staves[0], text_style::kAnnotation)) {
    if (text.x == 40) after.push_back(text.text + "@" + std::to_string(text.y));
  }
  EXPECT_EQ(after, (std::vector<std::string>{"A word@" + std::to_string(75 + 56), "Four@" + std::to_string(75 + 78),
                                             "Five@" + std::to_string(75 + 89)}));
  std::vector<std::string> top;
  for (const testing::PageText& text : testing::TextsOf(file.staves[0], text_style::kComposer))
    top.push_back(text.text);
  EXPECT_EQ(top, (std::vector<std::string>{"One", "Two", "Three"}));
}

TEST(AnnotationObjects, CentredAboveTheCursorAndMovable) {
  struct Case {
    const char* text;
    std::uint16_t x;  // the x cursor
    std::vector<Piece> pieces;
  };
  const Case cases[] = {
      {"Am", 200, {{190, 120, "Am"}}},
      {"", 200, {{196, 120, ""}}},
      {"rit. poco a poco", 300, {{248, 120, "rit. poco a "}, {320, 120, "poco"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ConversionState state = StaffState(2);
    unsigned counter = 4;
    PlaceAnnotationObjects(state, Text(c.text), c.x, 165, counter);
    EXPECT_EQ(Pieces(state, 4, counter, text_style::kAnnotation, false), c.pieces);
  }
}

// Texts that start left of the page edge keep their x in two's complement.
// Texts too long for their place start at the page's left edge.
TEST(TextObjects, LongTextsStartAtThePageEdge) {
  const std::string title(100, 't');      // 477 - 500 = -23
  const std::string annotation(30, 'a');  // 70 - 94 = -24
  const NwFile file = ConvertToFile("T:" + title, "\"" + annotation + "\"B|");
  const NwStaff& staff = file.staves[0];
  // 9 title pieces (2 to 10), 3 annotation pieces, the note and the bar line.
  ASSERT_EQ(staff.objects.size(), 15u);
  EXPECT_EQ(staff.object(2)->x, 0);
  EXPECT_EQ(staff.object(3)->x, 120);
  EXPECT_EQ(testing::RecordIn(staff, 10).text(), "tttt");
  EXPECT_EQ(staff.object(11)->x, 0);
  EXPECT_EQ(staff.object(13)->x, 144);
  EXPECT_EQ(testing::RecordIn(staff, 13).text(), "aaaaaa");
  EXPECT_TRUE(testing::RecordIn(staff, 14).is_note_head());
}

// A credit line wider than the page (96 characters of a composer line, 120
// of the origin line) is broken at blanks into lines that fit, each at the
// right, stacked; the first staff moves down under them.
TEST(CreditObjects, LinesWiderThanThePageAreBrokenAtBlanks) {
  std::string words;  // 30 words of 4 characters: 149 characters
  for (int k = 0; k < 30; ++k) words += std::string(k == 0 ? "" : " ") + "word";
  struct Case {
    const char* what;
    std::string header;
    std::vector<std::string> lines;  // each at the right, one under another: "style:text"
  };
  const Case cases[] = {
      {"a line that fits the page stays whole", "C:" + std::string(96, 'c'), {"4:" + std::string(96, 'c')}},
      {"a composer line is broken at the last blank that fits",
       "C:" + words,
       {"4:" + words.substr(0, 94), "4:" + words.substr(95)}},
      {"a line without blanks is cut where the page ends",
       "C:" + std::string(100, 'c'),
       {"4:" + std::string(96, 'c'), "4:cccc"}},
      {"the lines of the next C: line follow",
       "C:" + words + "\nC:Trad.",
       {"4:" + words.substr(0, 94), "4:" + words.substr(95), "4:Trad."}},
      {"the origin line, at its own width", "O:" + words, {"3:" + words.substr(0, 119), "3:" + words.substr(120)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const NwFile file = ConvertToFile(c.header, "B|");
    const NwStaff& staff = file.staves.at(0);
    std::vector<std::string> lines;
    int bottom = 0;
    for (const WholeText& text : WholeTexts(staff)) {
      if (text.style != text_style::kComposer && text.style != text_style::kOriginRhythm) continue;
      lines.push_back(std::to_string(text.style) + ":" + text.characters);
      EXPECT_EQ(text.right, page::kStaffEndX) << text.characters;
      EXPECT_GE(text.left, 0) << text.characters;
      EXPECT_GE(text.y, bottom) << text.characters;
      bottom = text.y + TextRoomOf(text.style).height;
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_LE(bottom, staff.baseline - page::kStaffHalfHeight);
  }
}

// The header texts of staff 1, from the T:, C:, O: and R: fields of the file.
TEST(TextObjects, FirstStaffCarriesTitleAndCredits) {
  const NwFile file = ConvertToFile("T:Caf\xC3\xA9\nC:Bach.\nR:reel", "B\"\"B|B|\nB|");
  const NwStaff& first = file.staves[0];
  ASSERT_EQ(first.objects.size(), 11u);
  EXPECT_EQ(first.object(2)->kind(), kind::kLine);
  EXPECT_EQ(first.object(2)->x, 492);
  EXPECT_EQ(testing::RecordIn(first, 3).text(), "Cafe");
  EXPECT_EQ(first.object(3)->x, 457);
  EXPECT_EQ(testing::RecordIn(first, 4).text(), "Bach.");
  EXPECT_EQ(first.object(4)->x, 910);
  EXPECT_EQ(testing::RecordIn(first, 5).text(), " Reel");
  EXPECT_EQ(first.object(5)->x, 920);
  EXPECT_EQ(first.object(5)->y, 21);
  // The header texts stay where they are while the staff is stretched; the
  // annotation, placed at 99 - 4, moves with the music: 70 + 885 * 25 / 111.
  const testing::RecordView annotation = testing::RecordIn(first, 7);
  EXPECT_EQ(annotation.kind(), kind::kText);
  EXPECT_EQ(annotation.text(), "");
  EXPECT_EQ(annotation.y(), 30);
  EXPECT_EQ(annotation.x(), 269);
  EXPECT_EQ(first.object(8)->x, 301);
  // Only staff 1 carries them.
  EXPECT_EQ(file.staves[1].objects.size(), 3u);
}

}  // namespace
}  // namespace stavix

namespace stavix {
namespace {

using testing::PageText;
using testing::TextsOf;

// The second T: field of the header is a subtitle: centred under the title in
// the origin line's style, 8 units a character; further T: fields are left out.
TEST(TitleObjects, SecondTitleFieldIsASubtitle) {
  struct Case {
    const char* header;
    std::vector<PageText> texts;  // style title and origin-and-rhythm, in order
  };
  const Case cases[] = {
      {"T:Kesh\nT:Jig", {{457, 4, 2, "Kesh"}, {465, 21, 3, "Jig"}}},
      {"T:Kesh\nT:Jig\nT:Third", {{457, 4, 2, "Kesh"}, {465, 21, 3, "Jig"}}},
      {"T:\nT:Kesh\nT:Jig", {{457, 4, 2, "Kesh"}, {465, 21, 3, "Jig"}}},
      {"T:Kesh\nT:Rambler, The\nO:Ireland", {{457, 4, 2, "Kesh"}, {433, 21, 3, "The Rambler"}, {904, 6, 3, "Ireland"}}},
      {"T:Kesh\nT:An Port Mor Caf\xC3\xA9 Jig\nC:Trad.",
       {{457, 4, 2, "Kesh"}, {397, 21, 3, "An Port Mor "}, {493, 21, 3, "Caf\xE9 Jig"}}},
      {"T:Kesh", {{457, 4, 2, "Kesh"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    const NwFile file = ConvertToFile(c.header, "B|");
    std::vector<PageText> texts;
    for (const PageText& t : TextsOf(file.staves[0])) {
      if (t.style == text_style::kTitle || t.style == text_style::kOriginRhythm) texts.push_back(t);
    }
    EXPECT_EQ(texts, c.texts);
  }
}

}  // namespace
}  // namespace stavix
