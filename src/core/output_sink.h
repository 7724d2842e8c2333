// Where the bytes of an NW file go.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace stavix {

class OutputSink {
 public:
  virtual ~OutputSink() = default;
  // Writes at the current position; false when not every byte was written.
  virtual bool Write(std::span<const std::uint8_t> bytes) = 0;
  // Moves the current position to a byte offset from the start.
  virtual bool SeekTo(std::uint64_t offset) = 0;
};

// Writes data into a growing byte buffer at `position` and moves the position past it.
void WriteAtPosition(std::vector<std::uint8_t>& bytes, std::size_t& position, std::span<const std::uint8_t> data);

}  // namespace stavix
