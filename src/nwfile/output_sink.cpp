/*
 * Keeps output in memory with a movable write position, as a file has.
 */
#include "nwfile/output_sink.h"

#include <algorithm>

namespace stavix {

void WriteAtPosition(std::vector<std::uint8_t>& bytes, std::size_t& position, std::span<const std::uint8_t> data) {
  const std::size_t end = position + data.size();
  // Grows but does not shrink: writing inside keeps later bytes, and a gap left by a seek past the
  // end is filled with zeros.
  if (end > bytes.size()) bytes.resize(end);
  std::copy(data.begin(), data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(position));
  position = end;
}

bool MemorySink::Write(std::span<const std::uint8_t> data) {
  WriteAtPosition(bytes_, position_, data);
  return true;
}

bool MemorySink::SeekTo(std::uint64_t offset) {
  position_ = static_cast<std::size_t>(offset);
  return true;
}

}  // namespace stavix
