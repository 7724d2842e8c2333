// Where the bytes of an NW file go: they are written front to back.
#pragma once

#include <cstdint>
#include <span>

namespace stavix {

class OutputSink {
 public:
  virtual ~OutputSink() = default;
  // Writes after what was written before; false when not every byte was written.
  virtual bool Write(std::span<const std::uint8_t> bytes) = 0;
};

}  // namespace stavix
