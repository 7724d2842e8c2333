/*
 * Turns a length into a value code and dots by scaling the unit length, applying the broken rhythm
 * factor and looking the product up in a table of plain values. ReadBrokenRhythm has to run first,
 * as its result feeds that factor.
 */
#include "notes/durations.h"

#include <string_view>

namespace stavix {

namespace {

// 1/64 up to 2 whole notes; the entry at index i has value code 7 - i.
constexpr double kSearchTable[8] = {0.015625, 0.03125, 0.0625, 0.125, 0.25, 0.5, 1, 2};

}  // namespace

Duration LengthToValueCode(double length) {
  int next = 0;
  while (next < 8 && kSearchTable[next] <= length) ++next;
  if (next == 0) return {7, 0};  // shorter than a sixty-fourth
  int j = next - 1;
  // Takes the largest plain value that fits and tests what is left: 0.375 leaves 0.125 over a
  // quarter, half of it, so one dot. Any other remainder is dropped: 0.3125 becomes a plain
  // quarter.
  Duration d;
  d.value_code = static_cast<std::uint8_t>(7 - j);
  double rest = length - kSearchTable[j];
  if (rest == kSearchTable[j] / 2) d.dots = 1;
  if (rest == kSearchTable[j] / 2 + kSearchTable[j] / 4) d.dots = 2;
  return d;
}

double ScaledLength(double unit, NoteLength length) {
  // A zero in either term stands for no written length and also keeps the division from a zero
  // denominator.
  if (length.numerator == 0 || length.denominator == 0) return unit;
  return unit * length.numerator / length.denominator;
}

double BrokenFactor(BrokenRhythm broken) {
  const bool single = broken.strength == BrokenStrength::kSingle;
  // The two factors of a pair add up to 2, so two equal notes keep their total length.
  switch (broken.direction) {
    case BrokenDirection::kLengthen:
      return single ? 1.5 : 1.75;
    case BrokenDirection::kShorten:
      return single ? 0.5 : 0.25;
    case BrokenDirection::kNone:
      break;
  }
  return 1;
}

Duration NoteDuration(std::uint8_t unit_length_code, NoteLength length, BrokenRhythm broken) {
  double value = kUnitTable[unit_length_code & 7];
  if (length.numerator != 0 && length.denominator != 0) value = value * length.numerator / length.denominator;
  return LengthToValueCode(value * BrokenFactor(broken));
}

BrokenRhythm ReadBrokenRhythm(Text& prefix, BrokenMarks after) {
  BrokenRhythm broken;
  const BrokenMarks before = BrokenMarksIn(prefix.view());
  if (!(before.less || before.greater || after.less || after.greater)) return broken;
  // A mark before the note points the other way from one after it.
  if (before.greater || after.less) broken = {BrokenDirection::kShorten, BrokenStrength::kSingle};
  if (before.less || after.greater) broken = {BrokenDirection::kLengthen, BrokenStrength::kSingle};
  if (before.double_greater || after.double_less) broken = {BrokenDirection::kShorten, BrokenStrength::kDouble};
  if (before.double_less || after.double_greater) broken = {BrokenDirection::kLengthen, BrokenStrength::kDouble};
  for (char mark : {'>', '<'}) prefix = RemoveCharacter(mark, prefix, 255);
  return broken;
}

Text RemoveCharacter(char c, const Text& text, unsigned n) {
  Text result;
  unsigned seen = 0;
  for (char x : text.view()) {
    // Only matches are counted: removing one '>' from "a>b>c" leaves "ab>c".
    if (x == c && ++seen <= n) continue;
    result.Append(x);
  }
  return result;
}

}  // namespace stavix
