#include "notes/curves.h"

#include <algorithm>
#include <cstdint>

#include "core/staff_draft.h"

namespace stavix {

void PlaceCurve(StaffDraft& draft, unsigned start, unsigned end, unsigned& counter) {
  const NwNote* start_note = FieldsAt<NwNote>(draft, start);
  const int bend = start_note != nullptr && start_note->stem_down ? -9 : 9;
  const auto x1 = ObjectX(draft, start);
  const auto y1 = static_cast<std::uint16_t>(ObjectY(draft, start) + bend);
  const auto x3 = ObjectX(draft, end);
  const auto y3 = static_cast<std::uint16_t>(ObjectY(draft, end) + bend);
  const auto x2 = static_cast<std::uint16_t>(static_cast<std::uint16_t>(x1 + x3) / 2);
  const auto y2 = static_cast<std::uint16_t>(static_cast<std::uint16_t>(y1 + y3) / 2 + bend);
  const std::uint16_t top = std::min({y1, y2, y3});
  const auto bottom = static_cast<std::uint16_t>(std::max({y1, y2, y3}) + 1);

  const unsigned first = counter;
  struct Point {
    std::uint16_t x, y;
    unsigned next, previous;
  };
  const Point points[3] = {{x1, y1, first + 1, 0}, {x2, y2, first + 2, first}, {x3, y3, 0, first + 1}};
  for (const Point& p : points) {
    PlaceObject(draft, counter,
                MakeObject(p.x, p.y, glyph::kPlain,
                           NwCurvePoint{static_cast<ObjectIndex>(p.next & 0xFF),
                                        static_cast<ObjectIndex>(p.previous & 0xFF), top, bottom}));
    ++counter;
  }
}

}  // namespace stavix
