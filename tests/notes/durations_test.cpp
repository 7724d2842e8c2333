#include "notes/durations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "abc/music_tokens.h"
#include "support/conversion.h"
#include "support/record_view.h"

namespace stavix {
namespace {

constexpr BrokenRhythm kPlain{};
constexpr BrokenRhythm kLengthen{BrokenDirection::kLengthen, BrokenStrength::kSingle};
constexpr BrokenRhythm kShorten{BrokenDirection::kShorten, BrokenStrength::kSingle};
constexpr BrokenRhythm kLengthenTwice{BrokenDirection::kLengthen, BrokenStrength::kDouble};
constexpr BrokenRhythm kShortenTwice{BrokenDirection::kShorten, BrokenStrength::kDouble};

constexpr std::uint8_t kWholeUnit = 1;
constexpr std::uint8_t kQuarterUnit = 3;
constexpr std::uint8_t kEighthUnit = 4;
constexpr std::uint8_t kSixtyFourthUnit = 7;

// The written text after the note letter goes through the same filter as in a
// note, so "10" and "0" are read the way a tune writes them.
TEST(NoteDuration, FromUnitLengthTextAndBrokenRhythm) {
  struct Case {
    std::uint8_t unit;
    const char* written;
    BrokenRhythm broken;
    std::uint8_t value_code;
    std::uint8_t dots;
  };
  const Case cases[] = {
      // Unit eighth.
      {kEighthUnit, "", kPlain, 4, 0},
      {kEighthUnit, "2", kPlain, 3, 0},
      {kEighthUnit, "3", kPlain, 3, 1},
      {kEighthUnit, "4", kPlain, 2, 0},
      {kEighthUnit, "5", kPlain, 2, 0},
      {kEighthUnit, "6", kPlain, 2, 1},
      {kEighthUnit, "7", kPlain, 2, 2},
      {kEighthUnit, "8", kPlain, 1, 0},
      {kEighthUnit, "12", kPlain, 1, 1},
      {kEighthUnit, "14", kPlain, 1, 2},
      {kEighthUnit, "16", kPlain, 0, 0},
      {kEighthUnit, "/", kPlain, 5, 0},
      {kEighthUnit, "/2", kPlain, 5, 0},
      {kEighthUnit, "3/", kPlain, 4, 1},
      {kEighthUnit, "3/2", kPlain, 4, 1},
      {kEighthUnit, "3/4", kPlain, 5, 1},
      {kEighthUnit, "/4", kPlain, 6, 0},
      {kEighthUnit, "/8", kPlain, 7, 0},
      {kEighthUnit, "10", kPlain, 4, 0},
      {kEighthUnit, "0", kPlain, 4, 0},
      // Unit quarter: two whole notes and more.
      {kQuarterUnit, "8", kPlain, 0, 0},
      {kQuarterUnit, "12", kPlain, 0, 1},
      {kQuarterUnit, "14", kPlain, 0, 2},
      {kWholeUnit, "/", kPlain, 2, 0},
      // Slashes only: each one halves once more.
      {kEighthUnit, "//", kPlain, 6, 0},
      {kEighthUnit, "3//", kPlain, 5, 1},
      {kEighthUnit, "///", kPlain, 7, 0},
      {kQuarterUnit, "3//", kPlain, 4, 1},
      // Otherwise the digits right after the first slash are the denominator.
      {kEighthUnit, "//2", kPlain, 4, 0},
      {kEighthUnit, "3//4", kPlain, 4, 0},
      {kEighthUnit, "3/4/8", kPlain, 5, 1},
      {kEighthUnit, "/2/", kPlain, 5, 0},
      // Numerators and denominators keep their low 8 bits; 0 means the unit length.
      {kEighthUnit, "256", kPlain, 4, 0},
      {kEighthUnit, "259", kPlain, 3, 1},
      {kEighthUnit, "/256", kPlain, 4, 0},
      {kEighthUnit, "/258", kPlain, 5, 0},
      {kEighthUnit, "512/2", kPlain, 4, 0},
      {kEighthUnit, "////////", kPlain, 4, 0},
      {kEighthUnit, "256>", kLengthen, 4, 1},
      // Below a sixty-fourth.
      {kEighthUnit, "/16", kPlain, 7, 0},
      {kEighthUnit, "3/32", kPlain, 7, 0},
      {kEighthUnit, "///////", kPlain, 7, 0},
      // Broken rhythm multiplies the note's own length, dots and all.
      {kEighthUnit, "", kLengthen, 4, 1},
      {kEighthUnit, "", kShorten, 5, 0},
      {kEighthUnit, "", kLengthenTwice, 4, 2},
      {kEighthUnit, "", kShortenTwice, 6, 0},
      {kEighthUnit, "2", kLengthen, 3, 1},
      {kEighthUnit, "3", kShorten, 4, 1},
      {kEighthUnit, "3/2", kShortenTwice, 6, 1},
      {kEighthUnit, "7", kShortenTwice, 4, 2},
      // 9/16 has no single value: the nearest below it (the page shows it as
      // tied notes, note_lengths_test).
      {kEighthUnit, "3", kLengthen, 2, 0},
      {kQuarterUnit, "8", kLengthen, 0, 1},
      {kSixtyFourthUnit, "", kShorten, 7, 0},
  };
  for (const Case& c : cases) {
    const Duration d = NoteDuration(c.unit, ReadNoteLength(c.written), c.broken);
    EXPECT_EQ(d.value_code, c.value_code) << "unit " << int(c.unit) << " \"" << c.written << '"';
    EXPECT_EQ(d.dots, c.dots) << "unit " << int(c.unit) << " \"" << c.written << '"';
  }
}

TEST(LengthToValueCode, PlainDottedAndDoubleDottedValues) {
  struct Case {
    double length;
    std::uint8_t value_code;
    std::uint8_t dots;
  };
  const Case cases[] = {
      {2, 0, 0},          {3, 0, 1},         {3.5, 0, 2},   {4, 0, 0},      {6, 0, 0},        {1, 1, 0},
      {0.5, 2, 0},        {0.625, 2, 0},     {0.875, 2, 2}, {0.9375, 2, 0}, {0.015625, 7, 0}, {0.0234375, 7, 1},
      {0.02734375, 7, 2}, {0.0078125, 7, 0}, {0, 7, 0},     {0.1875, 4, 1}, {0.21875, 4, 2},  {0.2, 4, 0},
  };
  for (const Case& c : cases) {
    const Duration d = LengthToValueCode(c.length);
    EXPECT_EQ(d.value_code, c.value_code) << c.length;
    EXPECT_EQ(d.dots, c.dots) << c.length;
  }
}

// The marks after the note are the token's; what else stands after it is read
// without them (music_tokens_test).
TEST(ReadBrokenRhythm, MarksOnEitherSideOfTheNote) {
  struct Case {
    const char* prefix;
    const char* suffix;
    BrokenRhythm broken;
    const char* prefix_after;
  };
  const Case cases[] = {
      {"", "", kPlain, ""},
      {"", ">", kLengthen, ""},
      {">", "", kShorten, ""},
      {"", "<", kShorten, ""},
      {"<", "", kLengthen, ""},
      {"", ">>", kLengthenTwice, ""},
      {">>", "", kShortenTwice, ""},
      {"", "<<", kShortenTwice, ""},
      {"<<", "", kLengthenTwice, ""},
      // The middle of three notes joined by the same mark is lengthened.
      {">", ">", kLengthen, ""},
      {">>", ">>", kLengthenTwice, ""},
      {"<", "<", kLengthen, ""},
      // Anywhere in the prefix counts; everything else stays.
      {">.^", "2)", kShorten, ".^"},
      {"~<(", "3/>)", kLengthen, "~("},
      {"", "2>,>", kLengthen, ""},
      // Marks removed from between accidentals join them: ^<^ is a double sharp.
      {"^<^", "", kLengthen, "^^"},
  };
  for (const Case& c : cases) {
    Text prefix(c.prefix);
    const BrokenRhythm broken = ReadBrokenRhythm(prefix, BrokenMarksIn(c.suffix));
    const std::string where = std::string("\"") + c.prefix + "\" \"" + c.suffix + '"';
    EXPECT_EQ(broken.direction, c.broken.direction) << where;
    if (c.broken.direction != BrokenDirection::kNone) {
      EXPECT_EQ(broken.strength, c.broken.strength) << where;
    }
    EXPECT_EQ(prefix, c.prefix_after) << where;
  }
}

TEST(ReadBrokenRhythm, BetweenNotesOfAMusicLine) {
  struct Case {
    const char* line;
    std::vector<Duration> notes;
  };
  const Case cases[] = {
      {"A>B", {{4, 1}, {5, 0}}},
      {"A<B", {{5, 0}, {4, 1}}},
      {"A>>B", {{4, 2}, {6, 0}}},
      {"A<<B", {{6, 0}, {4, 2}}},
      {"A>B>c", {{4, 1}, {4, 1}, {5, 0}}},
      {"A2>B", {{3, 1}, {5, 0}}},
      // The note's own length, dotted or not: 9/16 is a half tied to a sixteenth.
      {"A3>B", {{2, 0}, {5, 0}, {5, 0}}},
      {"A3<B", {{4, 1}, {4, 1}}},
      {"A>B3", {{4, 1}, {4, 1}}},
      {"A3/2>>B", {{3, 0}, {5, 0}, {7, 0}, {6, 0}}},
      // Blanks on either side of the mark, as hymns write it.
      {"A >B", {{4, 1}, {5, 0}}},
      {"A> B", {{4, 1}, {5, 0}}},
      {"A > B", {{4, 1}, {5, 0}}},
      {"A  <<  B", {{6, 0}, {4, 2}}},
      // In a chord of eighths or shorter the notes off the stem show as quarters.
      {"[CE] > [DF]", {{3, 1}, {4, 1}, {3, 0}, {5, 0}}},
      // A mark after blanks before a bar line reaches no note after it.
      {"A > |B", {{4, 1}, {4, 0}}},
  };
  for (const Case& c : cases) {
    const NwFile file = testing::ConvertToFile("K:C", c.line);
    ASSERT_EQ(file.staves.size(), 1u) << c.line;
    std::vector<Duration> notes;
    for (const testing::RecordView& object : testing::Records(file.staves[0])) {
      if (object.is_note_head()) notes.push_back({object.value_code(), object.dots()});
    }
    ASSERT_EQ(notes.size(), c.notes.size()) << c.line;
    for (std::size_t i = 0; i < notes.size(); ++i) {
      EXPECT_EQ(notes[i].value_code, c.notes[i].value_code) << c.line << " note " << i + 1;
      EXPECT_EQ(notes[i].dots, c.notes[i].dots) << c.line << " note " << i + 1;
    }
  }
}

TEST(RemoveCharacter, LeavesOutTheFirstOccurrences) {
  struct Case {
    char c;
    const char* text;
    unsigned n;
    const char* result;
  };
  const Case cases[] = {
      {'a', "banana", 2, "bnna"},
      {'a', "banana", 0, "banana"},
      {'a', "banana", 255, "bnn"},
      {'x', "banana", 255, "banana"},
      {'a', "", 3, ""},
      {'>', ">>A>", 1, ">A>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RemoveCharacter(c.c, Text(c.text), c.n), c.result) << c.c << " \"" << c.text << "\" " << c.n;
  }
}

}  // namespace
}  // namespace stavix
