/*
 * Overwrites bytes from a position on, growing the vector when the data runs past its end, and
 * advances the position.
 */
#include "core/output_sink.h"

#include <algorithm>

namespace stavix {

void WriteAtPosition(std::vector<std::uint8_t>& bytes, std::size_t& position, std::span<const std::uint8_t> data) {
  const std::size_t end = position + data.size();
  if (end > bytes.size()) bytes.resize(end);
  std::copy(data.begin(), data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(position));
  position = end;
}

}  // namespace stavix
