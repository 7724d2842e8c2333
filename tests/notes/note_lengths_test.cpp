/*
 * Checks the exact fraction arithmetic behind note lengths: which lengths one note can show, which
 * need tied notes, and where those notes part. The helpers for beats, tuplets, broken rhythm and
 * written lengths are tested on their own, with literal fractions as expected results. TiedPieces
 * brings the ideas together, since its result depends on the length, on the start within the bar
 * and on the beat. Fractions are expected in lowest terms, so 2/6 appears as 1/3.
 */
#include "notes/note_lengths.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace stavix {
namespace {

// Whole numbers are written without a denominator, so a piece of 3/1 reads "3" in the expected
// strings below.
std::string Text(Fraction f) {
  return std::to_string(f.numerator) + (f.denominator == 1 ? "" : "/" + std::to_string(f.denominator));
}

// Joins the pieces with single blanks in playing order, so that one string comparison checks
// number, order and size of the pieces together.
std::string Text(const std::vector<Fraction>& pieces) {
  std::string text;
  for (const Fraction& f : pieces) text += (text.empty() ? "" : " ") + Text(f);
  return text;
}

TEST(NoteLengths, OneNoteShowsPlainDottedAndDoubleDottedValues) {
  struct Case {
    Fraction length;
    bool single;
  };
  // A single value is a power of two from 1/64 to 2, times 1, 3/2 or 7/4. So 7/32 is a
  // double-dotted eighth, 1/8 * 7/4, and 3/128 a dotted sixty-fourth, while 4/1 and 1/128 lie
  // outside the range and 5/8 fits no dots.
  const Case cases[] = {
      {{1, 8}, true},   {{3, 8}, true},  {{7, 8}, true},    {{3, 16}, true},  {{7, 32}, true},
      {{2, 1}, true},   {{3, 1}, true},  {{7, 2}, true},    {{1, 64}, true},  {{3, 128}, true},
      {{5, 8}, false},  {{9, 8}, false}, {{11, 8}, false},  {{13, 8}, false}, {{15, 8}, false},
      {{9, 16}, false}, {{4, 1}, false}, {{1, 128}, false}, {{1, 3}, false},  {{0, 1}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSingleValue(c.length), c.single) << Text(c.length);
}

TEST(NoteLengths, TiedNotesShowLengthsOfSixtyFourthsUpToEightWholeNotes) {
  struct Case {
    Fraction length;
    bool tied;
  };
  // True needs three things at once: no single value fits, the length is a whole number of
  // sixty-fourths, and it is at most 8. 3/8 fails the first, 5/128 the second and 17/2 the third.
  const Case cases[] = {
      {{5, 8}, true},  {{9, 16}, true}, {{15, 8}, true},  {{4, 1}, true},    {{8, 1}, true},   {{5, 64}, true},
      {{3, 8}, false}, {{7, 8}, false}, {{17, 2}, false}, {{5, 128}, false}, {{5, 24}, false}, {{1, 3}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(NeedsTiedNotes(c.length), c.tied) << Text(c.length);
}

TEST(NoteLengths, TheBeatOfAMeter) {
  struct Case {
    // The lower number comes first in the initializer: {8, 6} is 6/8.
    Meter meter;
    Fraction beat;
  };
  // An upper number of 6, 9 or 12 groups three units into a beat, so 6/4 gives 3/4, but 3/8 keeps
  // single eighths. A lower number of 3, an upper number of 0 and no meter at all give a quarter.
  const Case cases[] = {
      {{8, 6}, {3, 8}},        {{8, 9}, {3, 8}},        {{8, 12}, {3, 8}}, {{4, 6}, {3, 4}}, {{8, 3}, {1, 8}},
      {{4, 3}, {1, 4}},        {{4, 4}, {1, 4}},        {{2, 2}, {1, 2}},  {{8, 5}, {1, 8}}, {{kCommonTime, 0}, {1, 4}},
      {{kCutTime, 0}, {1, 2}}, {{kNoMeter, 0}, {1, 4}}, {{3, 4}, {1, 4}},  {{4, 0}, {1, 4}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BeatOf(c.meter), c.beat) << int(c.meter.upper) << "/" << int(c.meter.lower);
  }
}

TEST(NoteLengths, TupletsPlayInTheTimeABCGives) {
  struct Case {
    std::uint8_t p, q, meter_upper;
    Fraction ratio;
  };
  // The ratio is q over p, and q = 0 asks for the default. For 5 and 7 and 9 that default depends
  // on the meter: 5 notes take the time of 2 in an upper number of 4, but of 3 in 6. A given q
  // wins, as in 3 in the time of 4.
  const Case cases[] = {
      {3, 0, 4, {2, 3}}, {2, 0, 6, {3, 2}}, {4, 0, 4, {3, 4}}, {6, 0, 4, {1, 3}},  {5, 0, 4, {2, 5}},
      {5, 0, 6, {3, 5}}, {3, 4, 4, {4, 3}}, {7, 0, 3, {2, 7}}, {9, 0, 12, {1, 3}},
  };
  for (const Case& c : cases) EXPECT_EQ(TupletRatio(c.p, c.q, c.meter_upper), c.ratio) << int(c.p) << ":" << int(c.q);
}

// Where the tied notes of a length part: off the beat at the next beat, on
// the beat the longest value that ends on one, finer levels within a beat.
TEST(NoteLengths, TiedNotesSplitWhereTheBeatsFall) {
  struct Case {
    Fraction length;
    // Position in the bar; nullopt means that it is not known.
    std::optional<Fraction> start;
    Fraction beat;
    const char* pieces;
  };
  const Fraction compound{3, 8};
  const Fraction quarter{1, 4};
  // The start decides the order. With beats of 3/8, 5/8 from 1/8 first fills up to the beat with
  // 1/4, then adds 3/8; from 0 it begins with 3/8 and leaves 1/4.
  const Case cases[] = {
      // 6/8: a dotted quarter tied to a quarter, the bar before the beat.
      {{5, 8}, Fraction{0, 1}, compound, "3/8 1/4"},
      {{9, 8}, Fraction{0, 1}, compound, "3/4 3/8"},
      {{5, 8}, Fraction{1, 8}, compound, "1/4 3/8"},
      {{5, 16}, Fraction{0, 1}, compound, "1/4 1/16"},
      {{5, 16}, Fraction{1, 16}, compound, "1/16 1/4"},
      {{11, 8}, Fraction{0, 1}, compound, "3/4 3/8 1/4"},
      {{9, 16}, Fraction{0, 1}, compound, "3/8 3/16"},
      // 4/4 and 3/4: beats of a quarter.
      {{5, 8}, Fraction{0, 1}, quarter, "1/2 1/8"},
      {{5, 8}, Fraction{1, 8}, quarter, "1/8 1/2"},
      {{5, 8}, Fraction{1, 4}, quarter, "1/2 1/8"},
      {{13, 16}, Fraction{0, 1}, quarter, "3/4 1/16"},
      {{15, 16}, Fraction{0, 1}, quarter, "3/4 3/16"},
      {{5, 4}, Fraction{0, 1}, quarter, "1 1/4"},
      {{9, 16}, Fraction{0, 1}, quarter, "1/2 1/16"},
      {{5, 16}, Fraction{3, 16}, quarter, "1/16 1/4"},
      // Cut time: beats of a half.
      {{5, 8}, Fraction{0, 1}, {1, 2}, "1/2 1/8"},
      // Longer than a double whole note.
      {{4, 1}, Fraction{0, 1}, quarter, "3 1"},
      // A double dot only where one note ends the length.
      {{23, 16}, Fraction{0, 1}, quarter, "1 7/16"},
      {{39, 32}, Fraction{0, 1}, quarter, "1 7/32"},
      // No known start: the longest value first.
      {{5, 8}, std::nullopt, compound, "1/2 1/8"},
      {{11, 8}, std::nullopt, quarter, "1 3/8"},
      {{5, 8}, Fraction{1, 3}, quarter, "1/2 1/8"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(TiedPieces(c.length, c.start, c.beat)), c.pieces)
        << Text(c.length) << " from " << (c.start ? Text(*c.start) : "?") << ", beat " << Text(c.beat);
  }
}

// A single mark multiplies by 3/2 or 1/2, a double one by 7/4 or 1/4: 3/8 * 3/2 = 9/16. No mark
// leaves even 1/3 as it is. Unit code 4 is an eighth and code 0 a double whole note, hence 2 * 3/2
// = 3.
TEST(NoteLengths, BrokenRhythmMultipliesTheNotesOwnLength) {
  const BrokenRhythm lengthen{BrokenDirection::kLengthen, BrokenStrength::kSingle};
  const BrokenRhythm shorten_twice{BrokenDirection::kShorten, BrokenStrength::kDouble};
  const BrokenRhythm lengthen_twice{BrokenDirection::kLengthen, BrokenStrength::kDouble};
  EXPECT_EQ(BrokenLength({3, 8}, lengthen), (Fraction{9, 16}));
  EXPECT_EQ(BrokenLength({1, 8}, lengthen_twice), (Fraction{7, 32}));
  EXPECT_EQ(BrokenLength({3, 8}, shorten_twice), (Fraction{3, 32}));
  EXPECT_EQ(BrokenLength({1, 3}, {}), (Fraction{1, 3}));
  EXPECT_EQ(WrittenLength(UnitLength(4), {5, 1}), (Fraction{5, 8}));
  EXPECT_EQ(WrittenLength(UnitLength(4), {}), (Fraction{1, 8}));
  EXPECT_EQ(WrittenLength(UnitLength(0), {3, 2}), (Fraction{3, 1}));
}

TEST(NoteLengths, TimesAddUpExactly) {
  EXPECT_EQ(Sum({1, 12}, {1, 6}), (Fraction{1, 4}));
  EXPECT_EQ(Product({5, 8}, {2, 3}), (Fraction{5, 12}));
  EXPECT_TRUE(FallsOnBeat({3, 4}, {3, 8}));
  EXPECT_FALSE(FallsOnBeat({1, 2}, {3, 8}));
  EXPECT_TRUE(FallsOnBeat({0, 1}, {1, 4}));
  // Lengths of many primes: the time is no longer known, rather than overflow.
  std::optional<Fraction> time = Fraction{};
  // The primes share no factor, so each one multiplies the common denominator. Sum returns an
  // empty optional once it gives up, and the check before *time keeps that empty value from being
  // read.
  for (std::int64_t prime : {3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47}) {
    if (time) time = Sum(*time, {1, prime});
  }
  EXPECT_FALSE(time.has_value());
}

}  // namespace
}  // namespace stavix
