/*
 * Reads bytes at an offset, either by seeking first or directly from memory. The sequential reads
 * of MemorySource and SharedSourceReader are built on ReadAt and advance their own position by the
 * bytes actually returned.
 */
#include "core/byte_source.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace stavix {

std::size_t ByteSource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) {
  // A source that has no reading at an offset of its own takes its readers in turn.
  static std::mutex one_at_a_time;
  // Seek and read must stay together under the lock, or another thread could move the position
  // between them.
  const std::lock_guard<std::mutex> lock(one_at_a_time);
  if (!SeekTo(offset)) return 0;
  return Read(into);
}

std::size_t MemorySource::Read(std::span<std::uint8_t> into) {
  const std::size_t n = ReadAt(position_, into);
  position_ += n;
  return n;
}

bool MemorySource::SeekTo(std::uint64_t offset) {
  // An offset equal to the size is accepted; the next read then returns 0.
  if (offset > bytes_.size()) return false;
  position_ = static_cast<std::size_t>(offset);
  return true;
}

std::size_t MemorySource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) {
  if (offset >= bytes_.size()) return 0;
  const auto from = static_cast<std::size_t>(offset);
  const std::size_t n = std::min(into.size(), bytes_.size() - from);
  if (n > 0) std::memcpy(into.data(), bytes_.data() + from, n);
  return n;
}

std::size_t SharedSourceReader::Read(std::span<std::uint8_t> into) {
  const std::size_t n = shared_.ReadAt(position_, into);
  position_ += n;
  return n;
}

}  // namespace stavix
