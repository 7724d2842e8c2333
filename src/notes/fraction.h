// Lengths and times in whole notes, as exact fractions.
#pragma once

#include <cstdint>
#include <optional>

namespace stavix {

// A length or a time in whole notes, in lowest terms with a positive denominator.
struct Fraction {
  std::int64_t numerator = 0;
  std::int64_t denominator = 1;
  friend bool operator==(const Fraction&, const Fraction&) = default;
};

// numerator/denominator in lowest terms; nothing for a zero denominator or
// when a term grows past what a bar of real music holds.
std::optional<Fraction> Reduced(std::int64_t numerator, std::int64_t denominator);

// The sum and the product in lowest terms; nothing when a term grows past
// what a bar of real music holds (lengths of many different primes).
std::optional<Fraction> Sum(Fraction a, Fraction b);
std::optional<Fraction> Product(Fraction a, Fraction b);

bool Less(Fraction a, Fraction b);

}  // namespace stavix
