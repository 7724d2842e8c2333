#include "core/byte_source.h"

#include <algorithm>
#include <cstring>

namespace stavix {

std::size_t MemorySource::Read(std::span<std::uint8_t> into) {
  std::size_t n = std::min(into.size(), bytes_.size() - position_);
  if (n > 0) std::memcpy(into.data(), bytes_.data() + position_, n);
  position_ += n;
  return n;
}

bool MemorySource::SeekTo(std::uint64_t offset) {
  if (offset > bytes_.size()) return false;
  position_ = static_cast<std::size_t>(offset);
  return true;
}

}  // namespace stavix
