/*
 * Appends each write after the earlier ones and always reports success.
 */
#include "testing/memory_sink.h"

namespace stavix {

bool MemorySink::Write(std::span<const std::uint8_t> data) {
  bytes_.insert(bytes_.end(), data.begin(), data.end());
  return true;
}

}  // namespace stavix
