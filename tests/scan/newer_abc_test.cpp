// Forms of ABC 2.1 outside the older subset: each converts as its author meant,
// as far as the page can show it, and never into notes that were not written.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "inspect/nw_dump.h"
#include "support/conversion.h"
#include "support/record_view.h"

namespace stavix {
namespace {

using testing::ConvertToFile;

// The regular notes of a staff by name, with '.' after a staccato note.
std::string Notes(const NwStaff& staff) {
  const std::uint8_t clef_type = testing::RecordIn(staff, 1).at(8);
  std::string notes;
  for (const testing::RecordView& o : testing::Records(staff)) {
    if (!o.is_note_head() || o.is_grace_note()) continue;
    notes += NoteName(o.staff_position(), clef_type);
    if (o.at(offset::kStaccato)) notes += '.';
  }
  return notes;
}

int Count(const NwStaff& staff, std::uint8_t object_kind) {
  int n = 0;
  for (const testing::RecordView& o : testing::Records(staff)) n += o.kind() == object_kind ? 1 : 0;
  return n;
}

std::optional<testing::RecordView> First(const NwStaff& staff, std::uint8_t object_kind) {
  for (const testing::RecordView& o : testing::Records(staff)) {
    if (o.kind() == object_kind) return o;
  }
  return std::nullopt;
}

// The characters of the staff's text pieces of one style, joined.
std::string Texts(const NwStaff& staff, std::uint8_t style) {
  std::string text;
  for (const testing::RecordView& o : testing::Records(staff)) {
    if (o.kind() == kind::kText && o.at(offset::kTextStyle) == style) text += o.text();
  }
  return text;
}

TEST(NewerAbc, TabsAreBlanks) {
  const NwFile file = ConvertToFile("L:1/8\t\t\nM:4/4\t\nK:G\t", "A\tB c\td|");
  ASSERT_EQ(file.staves.size(), 1u);
  const NwStaff& staff = file.staves[0];
  EXPECT_EQ(Notes(staff), "ABcd");
  // A tab ends a beam like a space: A and B stand alone, as do c and d.
  for (const testing::RecordView& o : testing::Records(staff)) {
    if (o.is_note_head()) {
      EXPECT_EQ(o.next_beam(), 0) << int(o.index());
    }
  }
  EXPECT_EQ(First(staff, kind::kNote)->value_code(), 4);
}

TEST(NewerAbc, DecorationsAreNoNotes) {
  struct Case {
    const char* music;
    const char* notes;
    std::uint8_t symbol;  // glyph of the one symbol placed, 0 for none
  };
  const Case cases[] = {
      {"!fermata!f2|", "f", 0},
      {"!trill!A !segno!B|", "AB", 0},
      {"!staccato!A B|", "A.B", 0},
      {"!roll!A|", "A", glyph::kRoll},
      {"+upbow+A|", "A", glyph::kUpBow},
      {"!downbow!A|", "A", glyph::kDownBow},
      {"!5!A !mf!B !crescendo(!c !crescendo)!d|", "ABcd", 0},
      {"!D.S.!A !^!B !>!c !trem2!d !editorial!e|", "ABcde", 0},
      {"+fermata+A +segno+ B|", "AB", 0},
      // Any word between two '!' is a decoration; a '!' that closes no word
      // on its line is read as before: an older file's line break.
      {"abc!def!g|", "abcg", 0},
      {"ab!c|", "abc", 0},
      {"a!b c!d|", "abcd", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.music);
    const NwFile file = ConvertToFile("L:1/8\nK:C", c.music);
    ASSERT_EQ(file.staves.size(), 1u);
    EXPECT_EQ(Notes(file.staves[0]), c.notes);
    const std::optional<testing::RecordView> symbol = First(file.staves[0], kind::kSymbol);
    EXPECT_EQ(symbol ? symbol->glyph() : 0, c.symbol);
  }
}

TEST(NewerAbc, ADecorationLeavesTheTextBeforeTheNote) {
  // The sharp before the decoration still reaches the note.
  const NwFile file = ConvertToFile("L:1/8\nK:C", "^!trill!A B|");
  const std::optional<testing::RecordView> accidental = First(file.staves[0], kind::kAccidental);
  ASSERT_TRUE(accidental.has_value());
  EXPECT_EQ(static_cast<std::int8_t>(accidental->at(9)), 1);
}

TEST(NewerAbc, InlineFieldsHoldNoNotes) {
  // [K:D] is no chord of the note D. Fields before the music of a line shape
  // its staff start; a clef named within a line waits for the next staff.
  const NwFile file = ConvertToFile("L:1/8\nM:4/4\nK:C", "[K:D]ABc d|\n[M:2/4][L:1/16]AB [P:A][S:bass]|\nCD|");
  ASSERT_EQ(file.staves.size(), 3u);
  const NwStaff& first = file.staves[0];
  EXPECT_EQ(Notes(first), "ABcd");
  EXPECT_EQ(First(first, kind::kKeySignature)->at(8), 2);
  EXPECT_EQ(Count(first, kind::kKeySignature), 1);
  std::uint16_t last_x = 0;
  for (const testing::RecordView& o : testing::Records(first)) {
    if (!o.is_note_head()) continue;
    EXPECT_GT(o.x(), last_x) << "notes of a chord share one x";
    last_x = o.x();
  }
  const NwStaff& second = file.staves[1];
  EXPECT_EQ(First(second, kind::kKeySignature)->at(8), 2);
  EXPECT_EQ(Count(second, kind::kTimeNumber), 2);          // [M:2/4] at the staff start
  EXPECT_EQ(First(second, kind::kNote)->value_code(), 5);  // [L:1/16] holds at once
  EXPECT_EQ(testing::RecordIn(second, 1).at(8), 0);
  const NwStaff& third = file.staves[2];
  EXPECT_EQ(Count(third, kind::kTimeNumber), 0);
  EXPECT_EQ(testing::RecordIn(third, 1).at(8), 1);        // [S:bass]: a bass clef
  EXPECT_EQ(Notes(third), "C,,D,,");                      // an S: clef reads the notes two octaves up
  EXPECT_EQ(First(third, kind::kNote)->value_code(), 5);  // L:1/16 goes on
}

TEST(NewerAbc, AnInlineFieldEmptiesTheTextBeforeTheNote) {
  const NwFile file = ConvertToFile("K:C", "^[K:G]A B|");
  EXPECT_FALSE(First(file.staves[0], kind::kAccidental).has_value());
  EXPECT_EQ(testing::LastLine(testing::Convert(testing::Tune("K:C", "A[L:1/3]B|"))),
            "Writing objects...Invalid note length: \"1/3\"");
}

TEST(NewerAbc, KeyFieldsWithClefAndVoiceProperties) {
  struct Case {
    const char* key;
    int sharps;     // 100: no key signature
    int clef_type;  // 0 treble, 1 bass, 2 alto, 3 tenor
  };
  const Case cases[] = {
      {"C clef=bass", 0, 1},
      {"G bass", 1, 1},
      {"D treble-8", 2, 0},
      {"F clef=alto", -1, 2},
      {"Bb tenor4", -2, 3},
      {"Ador clef=perc", 1, 0},
      {"clef=bass", 100, 1},
      {"bass", 100, 1},
      {"none", 100, 0},
      {"exp ^f _b", 100, 0},
      {"Am middle=c transpose=-2", 0, 0},
      {"D ^g", 2, 0},
      {"E minor t=2 octave=1 stafflines=5 m=B", 1, 0},
      {"C Clef=Bass staffscale=1", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const NwFile file = ConvertToFile(std::string("L:1/8\nK:") + c.key, "Bc|");
    const NwStaff& staff = file.staves[0];
    EXPECT_EQ(testing::RecordIn(staff, 1).at(8), c.clef_type);
    const std::optional<testing::RecordView> key = First(staff, kind::kKeySignature);
    EXPECT_EQ(key ? static_cast<std::int8_t>(key->at(8)) : 100, c.sharps);
  }
}

TEST(NewerAbc, KeyFieldLinesWithAClefChangeTheStavesAfterThem) {
  // A field at the start of a line changes its own staff, one within a line the next staff's clef.
  const NwFile file = ConvertToFile("L:1/8\nK:G", "Bc|\nK: F clef=bass\nBc|\n[K:C alto]Bc|\nB[K:D tenor]c|\nBc|");
  ASSERT_EQ(file.staves.size(), 5u);
  const int clefs[] = {0, 1, 2, 2, 3};
  const int sharps[] = {1, -1, 0, 0, 2};
  for (std::size_t k = 0; k < 5; ++k) {
    SCOPED_TRACE(k + 1);
    EXPECT_EQ(testing::RecordIn(file.staves[k], 1).at(8), clefs[k]);
    EXPECT_EQ(static_cast<std::int8_t>(First(file.staves[k], kind::kKeySignature)->at(8)), sharps[k]);
  }
}

TEST(NewerAbc, Meters) {
  struct Case {
    const char* meter;
    int upper_glyph;  // 0: no time signature
    int lower_glyph;
    int unit;  // value code of a plain note
  };
  const Case cases[] = {{"none", 0, 0, 4}, {"2+3/8", 13, 16, 5}, {"(2+2+3)/8", 15, 16, 4}, {"3+3+2/8", 16, 16, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.meter);
    const NwFile file = ConvertToFile(std::string("M:") + c.meter + "\nK:C", "B|");
    const NwStaff& staff = file.staves[0];
    const std::optional<testing::RecordView> upper = First(staff, kind::kTimeNumber);
    EXPECT_EQ(upper ? upper->glyph() : 0, c.upper_glyph);
    if (upper) {
      EXPECT_EQ(staff.object(upper->index() + 1)->glyph, c.lower_glyph);
    }
    EXPECT_EQ(First(staff, kind::kNote)->value_code(), c.unit);
  }
}

TEST(NewerAbc, PlacementMarksOfAnnotations) {
  for (const char* music :
       {"\"^Allegro\"B|", "\"_Allegro\"B|", "\"<Allegro\"B|", "\">Allegro\"B|", "\"@Allegro\"B|", "\"Allegro\"B|"}) {
    SCOPED_TRACE(music);
    const NwFile file = ConvertToFile("K:C", music);
    EXPECT_EQ(Texts(file.staves[0], text_style::kAnnotation), "Allegro");
    // Centred on the note (after the key signature, at 102) as a text of 7 characters.
    const std::optional<testing::RecordView> piece = First(file.staves[0], kind::kText);
    ASSERT_TRUE(piece.has_value());
    EXPECT_EQ(piece->x(), 102 - (3 * 7 + 4));
  }
}

TEST(NewerAbc, TextsInTodaysEncodings) {
  struct Case {
    const char* header;
    const char* music;
    std::uint8_t style;
    const char* text;
    int accent_marks;
  };
  const Case cases[] = {
      // The page's characters are those of the Windows Western code page: its
      // letters stay as they are; in the title an acute vowel is its vowel
      // under an accent mark.
      {"T:Caf\\`e", "B|", text_style::kTitle, "Caf\xE8", 0},
      {"T:Caf\\'e", "B|", text_style::kTitle, "Cafe", 1},
      {"T:Fish \\& Chips", "B|", text_style::kTitle, "Fish & Chips", 0},
      {"T:Stra\\ss e \\\\ \\AEther \\oe \\cc \\aa \\/o", "B|", text_style::kTitle,
       "Stra\xDF e \\ \xC6ther \x9C \xE7 \xE5 \xF8", 0},
      {"T:M\\\"uller \\~n\\^o", "B|", text_style::kTitle, "M\xFCller \xF1\xF4", 0},
      {"C:Jos\\'e M\xC3\xBCller", "B|", text_style::kComposer, "Jos\xE9 M\xFCller", 0},
      {"C:Jos\xE9", "B|", text_style::kComposer, "Jos\xE9", 0},
      {"O:\xC3\x9Crdingen\nR:valse \xC3\xA0 trois", "B|", text_style::kOriginRhythm, "\xDCrdingen Valse \xE0 trois", 0},
      {"T:x", "\"Caf\xC3\xA9 \\& \xC3\xA6\"B|", text_style::kAnnotation, "Caf\xE9 & \xE6", 0},
      // Letters beyond the code page as their base letter, in every text.
      {"T:n\xC7\x9C h\xC7\x8Eo", "B|", text_style::kTitle,
       "n\xFC ha"
       "o",
       0},
      {"C:Dvo\xC5\x99\xC3\xA1k", "B|", text_style::kComposer, "Dvor\xE1k", 0},
      {"T:x",
       "\"L\xC3\xBC\xCC\x81 \xC5\x81\xC3\xB3"
       "d\xC5\xBA\"B|",
       text_style::kAnnotation,
       "L\xFC L\xF3"
       "dz",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    const NwFile file = ConvertToFile(std::string(c.header) + "\nK:C", c.music);
    const NwStaff& staff = file.staves[0];
    EXPECT_EQ(Texts(staff, c.style), c.text);
    EXPECT_EQ(Count(staff, kind::kLine), c.accent_marks);
  }
}

}  // namespace
}  // namespace stavix
