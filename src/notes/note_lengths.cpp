#include "notes/note_lengths.h"

#include <array>
#include <cstddef>
#include <numeric>

namespace stavix {

namespace {

// Lengths are split in sixty-fourths, the shortest value the page shows.
constexpr std::int64_t kSixtyFourths = 64;
// The values one note shows, in sixty-fourths: a sixty-fourth to a double whole.
constexpr std::int64_t kShortestValue = 1;
constexpr std::int64_t kLongestValue = 128;

bool IsPowerOfTwo(std::int64_t n) { return n > 0 && (n & (n - 1)) == 0; }

// A length in whole sixty-fourths; nothing when it holds a part of one.
std::optional<std::int64_t> InSixtyFourths(Fraction length) {
  if (kSixtyFourths % length.denominator != 0) return std::nullopt;
  return length.numerator * (kSixtyFourths / length.denominator);
}

Fraction FromSixtyFourths(std::int64_t n) { return *Reduced(n, kSixtyFourths); }

bool IsSingleInSixtyFourths(std::int64_t n) { return IsSingleValue(FromSixtyFourths(n)); }

// A value a length is split into: plain or dotted; a double dot would hide
// the beat the tie shows.
bool IsPieceInSixtyFourths(std::int64_t n) {
  const Fraction length = FromSixtyFourths(n);
  return IsSingleValue(length) && length.numerator != 7;
}

// The grid of each level of the bar, in sixty-fourths, coarsest first: the
// beat, its thirds when it is dotted, then halves down to a sixty-fourth.
struct BeatGrid {
  std::array<std::int64_t, 16> steps{};
  std::size_t count = 0;
};

BeatGrid GridOf(Fraction beat) {
  BeatGrid grid;
  std::int64_t step = InSixtyFourths(beat).value_or(kSixtyFourths / 4);
  grid.steps[grid.count++] = step;
  if (step % 3 == 0) {
    step /= 3;
    grid.steps[grid.count++] = step;
  }
  while (step > kShortestValue && grid.count < grid.steps.size()) {
    step /= 2;
    grid.steps[grid.count++] = step;
  }
  return grid;
}

// The first piece of a note at `at` that is `left` long, all in sixty-fourths.
std::int64_t PieceOnGrid(std::int64_t at, std::int64_t left, const BeatGrid& grid) {
  std::size_t level = 0;
  while (level + 1 < grid.count && at % grid.steps[level] != 0) ++level;
  const std::int64_t end = at + left;
  if (level > 0) {
    // Off the beat: tied where the next coarser level's step falls.
    const std::int64_t coarser = grid.steps[level - 1];
    const std::int64_t next = (at / coarser + 1) * coarser;
    if (next <= end && IsPieceInSixtyFourths(next - at)) return next - at;
  }
  // On this level's grid: the longest value that ends on it, else a finer one.
  for (std::size_t j = level; j < grid.count; ++j) {
    const std::int64_t step = grid.steps[j];
    for (std::int64_t e = end / step * step; e > at; e -= step) {
      if (IsPieceInSixtyFourths(e - at)) return e - at;
    }
  }
  return kShortestValue;
}

std::int64_t LongestSingleWithin(std::int64_t left) {
  for (std::int64_t n = left; n > kShortestValue; --n) {
    if (IsPieceInSixtyFourths(n)) return n;
  }
  return kShortestValue;
}

}  // namespace

Fraction UnitLength(std::uint8_t unit_length_code) { return *Reduced(2, std::int64_t{1} << (unit_length_code & 7)); }

Fraction WrittenLength(Fraction unit, NoteLength length) {
  if (length.numerator == 0 || length.denominator == 0) return unit;
  return *Product(unit, {length.numerator, length.denominator});
}

Fraction BrokenLength(Fraction length, BrokenRhythm broken) {
  const bool single = broken.strength == BrokenStrength::kSingle;
  switch (broken.direction) {
    case BrokenDirection::kLengthen:
      return Product(length, single ? Fraction{3, 2} : Fraction{7, 4}).value_or(length);
    case BrokenDirection::kShorten:
      return Product(length, single ? Fraction{1, 2} : Fraction{1, 4}).value_or(length);
    case BrokenDirection::kNone:
      break;
  }
  return length;
}

bool IsSingleValue(Fraction length) {
  if (length.numerator <= 0 || !IsPowerOfTwo(length.denominator)) return false;
  // Dotted and double-dotted values are 3/2 and 7/4 of their plain value.
  std::int64_t plain = 0;
  if (length.numerator == 3) {
    plain = 2;
  } else if (length.numerator == 7) {
    plain = 4;
  } else if (IsPowerOfTwo(length.numerator)) {
    plain = length.numerator;
  } else {
    return false;
  }
  // From a sixty-fourth to a double whole.
  const Fraction value = *Reduced(plain, length.denominator);
  return !Less(value, {kShortestValue, kSixtyFourths}) && !Less({kLongestValue, kSixtyFourths}, value);
}

bool NeedsTiedNotes(Fraction length) {
  return length.numerator > 0 && InSixtyFourths(length) && !Less(kLongestTiedLength, length) && !IsSingleValue(length);
}

Duration SingleValue(Fraction length) {
  return LengthToValueCode(static_cast<double>(length.numerator) / static_cast<double>(length.denominator));
}

Fraction BeatOf(Meter meter) {
  if (meter.lower == kCutTime) return {1, 2};
  const Fraction quarter{1, 4};
  if (meter.lower == kNoMeter || meter.lower == kCommonTime || meter.upper == 0) return quarter;
  if (!IsPowerOfTwo(meter.lower) || meter.lower > kSixtyFourths) return quarter;
  const bool compound = meter.upper > 3 && meter.upper % 3 == 0;
  return *Reduced(compound ? 3 : 1, meter.lower);
}

bool FallsOnBeat(Fraction time, Fraction beat) {
  const std::optional<Fraction> beats = Product(time, {beat.denominator, beat.numerator});
  return beats && beats->denominator == 1;
}

Fraction TupletRatio(std::uint8_t p, std::uint8_t q, std::uint8_t meter_upper) {
  if (p == 0) return {1, 1};
  if (q == 0) {
    switch (p) {
      case 2:
      case 4:
      case 8:
        q = 3;
        break;
      case 3:
      case 6:
        q = 2;
        break;
      default:
        q = meter_upper > 3 && meter_upper % 3 == 0 ? 3 : 2;
        break;
    }
  }
  return *Reduced(q, p);
}

std::vector<Fraction> TiedPieces(Fraction length, std::optional<Fraction> start, Fraction beat) {
  std::vector<Fraction> pieces;
  const std::optional<std::int64_t> total = InSixtyFourths(length);
  if (!total) return {length};
  std::optional<std::int64_t> at = start ? InSixtyFourths(*start) : std::nullopt;
  const BeatGrid grid = GridOf(beat);
  for (std::int64_t left = *total; left > 0;) {
    std::int64_t piece = left;
    if (!IsSingleInSixtyFourths(left)) piece = at ? PieceOnGrid(*at, left, grid) : LongestSingleWithin(left);
    pieces.push_back(FromSixtyFourths(piece));
    left -= piece;
    if (at) *at += piece;
  }
  return pieces;
}

}  // namespace stavix
