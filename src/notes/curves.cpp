/*
 * Computes a curve as three points and writes them to consecutive indexes of the draft. The
 * overload that takes object indexes reads position and stem from objects already placed, then
 * hands plain coordinates to the other one.
 */
#include "notes/curves.h"

#include <algorithm>
#include <cstdint>

#include "core/staff_draft.h"

namespace stavix {

CurveEnd CurveEndAt(const StaffDraft& draft, unsigned index) { return {ObjectX(draft, index), ObjectY(draft, index)}; }

int CurveBendFrom(const StaffDraft& draft, unsigned index) {
  const NwNote* note = FieldsAt<NwNote>(draft, index);
  return note != nullptr && note->stem_down ? -kCurveBend : kCurveBend;
}

std::array<NwObject, 3> CurvePoints(CurveEnd from, CurveEnd to, int bend, unsigned first) {
  const std::uint16_t x1 = from.x;
  const auto y1 = static_cast<std::uint16_t>(from.y + bend);
  const std::uint16_t x3 = to.x;
  const auto y3 = static_cast<std::uint16_t>(to.y + bend);
  const auto x2 = static_cast<std::uint16_t>(static_cast<std::uint16_t>(x1 + x3) / 2);
  // The middle gets the bend a second time: for ends at y 100 and bend -9, y1 and y3 are 91 and y2
  // is 82, so top is 82 and bottom 92.
  const auto y2 = static_cast<std::uint16_t>(static_cast<std::uint16_t>(y1 + y3) / 2 + bend);
  const std::uint16_t top = std::min({y1, y2, y3});
  const auto bottom = static_cast<std::uint16_t>(std::max({y1, y2, y3}) + 1);

  struct Point {
    std::uint16_t x, y;
    unsigned next, previous;
  };
  // A link of 0 marks an end of the chain: the first point has no previous one and the last no
  // next.
  const Point points[3] = {{x1, y1, first + 1, 0}, {x2, y2, first + 2, first}, {x3, y3, 0, first + 1}};
  std::array<NwObject, 3> objects;
  for (std::size_t k = 0; k < objects.size(); ++k) {
    const Point& p = points[k];
    objects[k] = MakeObject(p.x, p.y, glyph::kPlain,
                            NwCurvePoint{static_cast<ObjectIndex>(p.next & 0xFF),
                                         static_cast<ObjectIndex>(p.previous & 0xFF), top, bottom});
  }
  return objects;
}

void PlaceCurve(StaffDraft& draft, CurveEnd from, CurveEnd to, int bend, unsigned& counter) {
  // CurvePoints runs once, before the counter moves, so its links match the slots: from 10 the
  // points fill 10 to 12.
  for (const NwObject& point : CurvePoints(from, to, bend, counter)) PlaceObject(draft, counter++, point);
}

void PlaceCurve(StaffDraft& draft, unsigned start, unsigned end, unsigned& counter) {
  // The start object alone sets the bend, whatever the stem at the end does.
  PlaceCurve(draft, CurveEndAt(draft, start), CurveEndAt(draft, end), CurveBendFrom(draft, start), counter);
}

}  // namespace stavix
