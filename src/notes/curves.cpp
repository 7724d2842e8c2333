#include "notes/curves.h"

#include <algorithm>
#include <cstdint>

#include "core/object_record.h"

namespace stavix {

void PlaceCurve(ConversionState& state, unsigned start, unsigned end, unsigned& counter) {
  const int bend = ObjectByte(state, start, offset::kStemDown) == 1 ? -9 : 9;
  const auto x1 = ObjectX(state, start);
  const auto y1 = static_cast<std::uint16_t>(ObjectY(state, start) + bend);
  const auto x3 = ObjectX(state, end);
  const auto y3 = static_cast<std::uint16_t>(ObjectY(state, end) + bend);
  const auto x2 = static_cast<std::uint16_t>(static_cast<std::uint16_t>(x1 + x3) / 2);
  const auto y2 = static_cast<std::uint16_t>(static_cast<std::uint16_t>(y1 + y3) / 2 + bend);
  const std::uint16_t top = std::min({y1, y2, y3});
  const auto bottom = static_cast<std::uint16_t>(std::max({y1, y2, y3}) + 1);

  const unsigned first = counter;
  struct Point {
    std::uint16_t x, y;
    unsigned next, previous;
  };
  const Point points[3] = {
      {x1, y1, first + 1, 0}, {x2, y2, first + 2, first}, {x3, y3, 0, first + 1}};
  for (const Point& p : points) {
    BuildObject(state, counter, p.x, p.y, glyph::kPlain, kind::kCurvePoint,
                ObjectParameters()
                    .Set(offset::kCurveFlag, 1)
                    .Set(offset::kCurveNext, static_cast<std::uint8_t>(p.next & 0xFF))
                    .Set(offset::kCurvePrevious, static_cast<std::uint8_t>(p.previous & 0xFF))
                    .SetWord(offset::kCurveTop, top)
                    .SetWord(offset::kCurveBottom, bottom));
    ++counter;
  }
}

}  // namespace stavix
