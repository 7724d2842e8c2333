/*
 * Drains a stream in blocks of up to 64 KiB until a read returns 0, then moves the bytes into a
 * source that answers reads and seeks through a memory source built on them.
 */
#include "system/slurped_source.h"

#include <cstdint>
#include <vector>

#include "core/fatal_error.h"

namespace stavix {

namespace {

class SlurpedSource final : public ByteSource {
 public:
  explicit SlurpedSource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)), memory_(bytes_) {}
  std::size_t Read(std::span<std::uint8_t> into) override { return memory_.Read(into); }
  bool SeekTo(std::uint64_t offset) override { return memory_.SeekTo(offset); }

 private:
  // Declared before memory_, whose initializer uses it: members are built in declaration order.
  std::vector<std::uint8_t> bytes_;
  MemorySource memory_;
};

}  // namespace

std::unique_ptr<ByteSource> ReadWholeStream(ByteSource& stream, FileFault& fault) {
  std::vector<std::uint8_t> bytes;
  std::uint8_t block[64 * 1024];
  try {
    while (std::size_t n = stream.Read(block)) bytes.insert(bytes.end(), block, block + n);
  } catch (const FatalError&) {
    fault.reason = stream.Fault();
    throw;
  }
  return std::make_unique<SlurpedSource>(std::move(bytes));
}

}  // namespace stavix
