// Ties and slurs: three linked curve points between two objects.
#pragma once

#include <array>
#include <cstdint>

#include "core/staff_draft.h"

namespace stavix {

// How far a curve's points lie out from the objects it joins, away from the stem.
inline constexpr int kCurveBend = 9;

// Where a curve meets an object: the object's x and y, before the bend.
struct CurveEnd {
  std::uint16_t x = 0;
  std::uint16_t y = 0;
};

// The curve end at the object of `index`.
CurveEnd CurveEndAt(const StaffDraft& draft, unsigned index);

// The bend of a curve from the object of `index`: up (negative) from a note
// whose stem points down, else down.
int CurveBendFrom(const StaffDraft& draft, unsigned index);

// The three points of the curve from `from` to `to`, each `bend` out from
// the line between them (the middle one twice as far), linked to each other
// as the objects from index `first` on.
std::array<NwObject, 3> CurvePoints(CurveEnd from, CurveEnd to, int bend, unsigned first);

// Writes the curve from `from` to `to` at the counter and the two indexes
// after it, and raises the counter by 3.
void PlaceCurve(StaffDraft& draft, CurveEnd from, CurveEnd to, int bend, unsigned& counter);

// Writes the curve from object `start` to object `end` at the counter and the
// two indexes after it, and raises the counter by 3. The curve bends away from
// the stem of the start object.
void PlaceCurve(StaffDraft& draft, unsigned start, unsigned end, unsigned& counter);

}  // namespace stavix
