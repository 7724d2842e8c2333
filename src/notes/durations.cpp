#include "notes/durations.h"

#include <string_view>

namespace stavix {

namespace {

// 1/64 up to 2 whole notes; the entry at index i has value code 7 - i.
constexpr double kSearchTable[8] = {0.015625, 0.03125, 0.0625, 0.125, 0.25, 0.5, 1, 2};

// The low 8 bits of a run of decimal digits (0 when the run is empty).
unsigned ReadLengthNumber(std::string_view digits) {
  unsigned value = 0;
  for (char c : digits) value = (value * 10 + static_cast<unsigned>(c - '0')) & 0xFF;
  return value;
}

bool OnlySlashes(std::string_view text) { return text.find_first_not_of('/') == std::string_view::npos; }

// Numerator and denominator of a length text; a zero stands for "use the unit length".
struct Fraction {
  unsigned numerator = 1;
  unsigned denominator = 1;
};

Fraction ReadLengthText(std::string_view text) {
  Fraction f;
  std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) {
    f.numerator = ReadLengthNumber(text);
    return f;
  }
  f.numerator = slash == 0 ? 1 : ReadLengthNumber(text.substr(0, slash));
  std::string_view after = text.substr(slash + 1);
  if (OnlySlashes(after)) {
    // Each slash halves the note once more: "/" is a half, "//" a quarter.
    f.denominator = 1u << (after.size() + 1 > 8 ? 8 : after.size() + 1);
    f.denominator &= 0xFF;
    return f;
  }
  std::size_t digits = after.find('/');
  if (digits == 0) {
    f.denominator = 0;
    return f;
  }
  f.denominator = ReadLengthNumber(after.substr(0, digits));
  return f;
}

}  // namespace

Duration LengthToValueCode(double length) {
  int next = 0;
  while (next < 8 && kSearchTable[next] <= length) ++next;
  if (next == 0) return {7, 0};  // shorter than a sixty-fourth
  int j = next - 1;
  Duration d;
  d.value_code = static_cast<std::uint8_t>(7 - j);
  double rest = length - kSearchTable[j];
  if (rest == kSearchTable[j] / 2) d.dots = 1;
  if (rest == kSearchTable[j] / 2 + kSearchTable[j] / 4) d.dots = 2;
  return d;
}

double ScaledLength(double unit, const Text& length_text) {
  if (length_text.empty()) return unit;
  const Fraction f = ReadLengthText(length_text.view());
  if (f.numerator == 0 || f.denominator == 0) return unit;
  return unit * f.numerator / f.denominator;
}

Duration ApplyBrokenRhythm(Duration value, BrokenRhythm broken) {
  if (broken.direction == BrokenDirection::kNone) return value;
  const double base = kUnitTable[value.value_code & 7];
  double factor;
  if (broken.direction == BrokenDirection::kLengthen) {
    factor = broken.strength == BrokenStrength::kSingle ? 1.5 : 1.75;
  } else {
    factor = broken.strength == BrokenStrength::kSingle ? 0.5 : 0.25;
  }
  return LengthToValueCode(base * factor);
}

Duration NoteDuration(std::uint8_t unit_length_code, const Text& length_text, BrokenRhythm broken) {
  Duration d{unit_length_code, 0};
  if (!length_text.empty()) {
    Fraction f = ReadLengthText(length_text.view());
    if (f.numerator != 0 && f.denominator != 0) {
      d = LengthToValueCode(kUnitTable[d.value_code & 7] * f.numerator / f.denominator);
    }
  }
  return ApplyBrokenRhythm(d, broken);
}

BrokenRhythm ReadBrokenRhythm(Text& prefix, Text& suffix) {
  BrokenRhythm broken;
  bool any = prefix.Contains('<') || prefix.Contains('>') || suffix.Contains('<') || suffix.Contains('>');
  if (!any) return broken;
  if (prefix.Contains('>') || suffix.Contains('<')) broken = {BrokenDirection::kShorten, BrokenStrength::kSingle};
  if (prefix.Contains('<') || suffix.Contains('>')) broken = {BrokenDirection::kLengthen, BrokenStrength::kSingle};
  if (prefix.Contains(">>") || suffix.Contains("<<")) broken = {BrokenDirection::kShorten, BrokenStrength::kDouble};
  if (prefix.Contains("<<") || suffix.Contains(">>")) broken = {BrokenDirection::kLengthen, BrokenStrength::kDouble};
  for (char mark : {'>', '<'}) {
    prefix = RemoveCharacter(mark, prefix, 255);
    suffix = RemoveCharacter(mark, suffix, 255);
  }
  return broken;
}

Text RemoveCharacter(char c, const Text& text, unsigned n) {
  Text result;
  unsigned seen = 0;
  for (char x : text.view()) {
    if (x == c && ++seen <= n) continue;
    result.Append(x);
  }
  return result;
}

}  // namespace stavix
