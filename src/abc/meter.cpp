/*
 * Turns the meter and length fields of a tune header into numeric codes, and a clef name into the
 * shift of its clef type. Nothing is kept between calls: the functions work on blank-free copies
 * of the header's text. An explicit unit length is looked up directly, while an empty one is
 * derived from the meter, so a malformed meter can then end the run there too. A length that
 * matches no entry is handed back as nothing for the caller to judge.
 */
#include "abc/meter.h"

#include <string_view>

#include "core/fatal_error.h"
#include "core/nw_format.h"
#include "core/text_utilities.h"

namespace stavix {

namespace {

// An optional sign followed by decimal digits, modulo 256; nothing otherwise.
std::optional<std::uint8_t> ReadMeterNumber(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (negative) value = 0u - value;
  return static_cast<std::uint8_t>(value & 0xFF);
}

// Does not return, which lets ReadMeter use the slash position and dereference both numbers after
// its checks.
[[noreturn]] void InvalidMeter(const TuneHeader& header) { FatalExitAt(header.meter_place, "Invalid time signature."); }

// "2+3" or "(2+2+3)": an upper number written as a sum.
std::string_view SumTerms(std::string_view text) {
  if (text.size() >= 2 && text.front() == '(' && text.back() == ')') text = text.substr(1, text.size() - 2);
  return text;
}

// The search starts at the second character, so the sign of "+3" does not make it a sum.
bool IsMeterSum(std::string_view text) { return SumTerms(text).find('+', 1) != std::string_view::npos; }

// The sum of the terms, modulo 256; nothing when a term is no number.
std::optional<std::uint8_t> ReadMeterSum(std::string_view text) {
  text = SumTerms(text);
  unsigned sum = 0;
  for (;;) {
    const std::size_t plus = text.find('+', 1);
    // A sign that opens a term belongs to it: "2++3" reads as 2 and +3. A trailing '+' leaves an
    // empty last term, which fails the whole sum.
    const std::optional<std::uint8_t> term = ReadMeterNumber(text.substr(0, plus).substr(0, 5));
    if (!term) return std::nullopt;
    sum += *term;
    if (plus == std::string_view::npos) return static_cast<std::uint8_t>(sum & 0xFF);
    text.remove_prefix(plus + 1);
  }
}

}  // namespace

Meter ReadMeter(const TuneHeader& header) {
  Meter meter;
  if (header.meter_field.empty()) return meter;
  Text text = LowerCase(RemoveBlanks(header.meter_field));
  text.CutTo(kShortFieldLength);
  if (text == "none") return meter;
  if (text == "c|") {
    meter.lower = kCutTime;
    return meter;
  }
  if (text == "c") {
    meter.lower = kCommonTime;
    return meter;
  }
  std::size_t slash = text.view().find('/');
  if (slash == std::string_view::npos) InvalidMeter(header);
  const std::string_view upper_text = text.view().substr(0, slash);
  std::optional<std::uint8_t> upper =
      IsMeterSum(upper_text) ? ReadMeterSum(upper_text) : ReadMeterNumber(upper_text.substr(0, 5));
  std::optional<std::uint8_t> lower = ReadMeterNumber(text.view().substr(slash + 1).substr(0, 5));
  if (!upper || !lower) InvalidMeter(header);
  meter.lower = *lower;
  meter.upper = *upper;
  return meter;
}

std::optional<std::uint8_t> DeriveUnitLength(const TuneHeader& header) {
  Text length = RemoveBlanks(header.length_field);
  if (length.empty()) {
    Meter meter = ReadMeter(header);
    // Common and cut time are 4/4 and 2/2: both 0.75 or more, so the eighth.
    if (meter.lower == kNoMeter || meter.lower == kCommonTime || meter.lower == kCutTime) return 4;
    // The division is in floating point: 2/4 gives 0.5 and code 5, while 3/4 gives exactly 0.75
    // and code 4.
    return static_cast<double>(meter.upper) / meter.lower < 0.75 ? 5 : 4;
  }
  // Only the text after the first slash counts, or all of it without one: "1/8", "3/8" and "8"
  // each give code 4.
  std::string_view denominator = length.view();
  if (std::size_t slash = denominator.find('/'); slash != std::string_view::npos) {
    denominator.remove_prefix(slash + 1);
  }
  struct Denominator {
    std::string_view text;
    std::uint8_t code;
  };
  constexpr Denominator kDenominators[] = {{"1", 1}, {"2", 2}, {"4", 3}, {"8", 4}, {"16", 5}, {"32", 6}, {"64", 7}};
  for (const Denominator& entry : kDenominators) {
    if (denominator == entry.text) return entry.code;
  }
  return std::nullopt;
}

// Three letters decide, in either case; any other name, even an empty one, counts as treble.
std::int8_t ReadClefName(const Text& name) {
  Text start = LowerCase(LeftPart(name, 3));
  if (start == "bas") return ClefShiftOfType(clef_type::kBass);
  if (start == "alt") return ClefShiftOfType(clef_type::kAlto);
  if (start == "ten") return ClefShiftOfType(clef_type::kTenor);
  return ClefShiftOfType(clef_type::kTreble);
}

}  // namespace stavix
