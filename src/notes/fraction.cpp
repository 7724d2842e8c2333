/*
 * Does exact arithmetic on fractions by cross-multiplying and passing the results through Reduced,
 * which keeps terms lowest and the denominator positive.
 */
#include "notes/fraction.h"

#include <numeric>

namespace stavix {

namespace {

// Terms past this belong to no bar of real music; the time is no longer known.
constexpr std::int64_t kLargestTerm = std::int64_t{1} << 40;

}  // namespace

std::optional<Fraction> Reduced(std::int64_t numerator, std::int64_t denominator) {
  if (denominator == 0) return std::nullopt;
  if (denominator < 0) {
    numerator = -numerator;
    denominator = -denominator;
  }
  // The gcd of 0 and the denominator is the denominator, so zero becomes 0/1.
  const std::int64_t divisor = std::gcd(numerator, denominator);
  if (divisor > 1) {
    numerator /= divisor;
    denominator /= divisor;
  }
  // The limit applies after reducing, so large terms that cancel still pass.
  if (denominator > kLargestTerm || numerator > kLargestTerm || numerator < -kLargestTerm) return std::nullopt;
  return Fraction{numerator, denominator};
}

std::optional<Fraction> Sum(Fraction a, Fraction b) {
  if (a.denominator > kLargestTerm || b.denominator > kLargestTerm) return std::nullopt;
  // For 1/4 + 1/8 this is 12/32, reduced to 3/8.
  return Reduced(a.numerator * b.denominator + b.numerator * a.denominator, a.denominator * b.denominator);
}

std::optional<Fraction> Product(Fraction a, Fraction b) {
  if (a.denominator > kLargestTerm || b.denominator > kLargestTerm) return std::nullopt;
  return Reduced(a.numerator * b.numerator, a.denominator * b.denominator);
}

// Cross-multiplying keeps the order only because both denominators are positive: 3/8 < 1/2
// compares 6 with 8.
bool Less(Fraction a, Fraction b) { return a.numerator * b.denominator < b.numerator * a.denominator; }

}  // namespace stavix
