#include "nwfile/output_sink.h"

#include <algorithm>

namespace stavix {

bool MemorySink::Write(std::span<const std::uint8_t> data) {
  std::size_t end = position_ + data.size();
  if (end > bytes_.size()) bytes_.resize(end);
  std::copy(data.begin(), data.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(position_));
  position_ = end;
  return true;
}

bool MemorySink::SeekTo(std::uint64_t offset) {
  position_ = static_cast<std::size_t>(offset);
  return true;
}

}  // namespace stavix
