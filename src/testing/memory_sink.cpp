#include "testing/memory_sink.h"

namespace stavix {

bool MemorySink::Write(std::span<const std::uint8_t> data) {
  WriteAtPosition(bytes_, position_, data);
  return true;
}

bool MemorySink::SeekTo(std::uint64_t offset) {
  position_ = static_cast<std::size_t>(offset);
  return true;
}

}  // namespace stavix
