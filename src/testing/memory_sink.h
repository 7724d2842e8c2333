// An output sink that keeps the bytes in memory, for looking at what a step writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/output_sink.h"

namespace stavix {

class MemorySink final : public OutputSink {
 public:
  bool Write(std::span<const std::uint8_t> bytes) override;
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace stavix
