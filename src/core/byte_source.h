// Where input bytes come from: a file, or bytes in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace stavix {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Fills up to into.size() bytes; 0 at the end. Throws FatalError on a read fault.
  virtual std::size_t Read(std::span<std::uint8_t> into) = 0;
  // Moves the next read to a byte offset from the start.
  virtual bool SeekTo(std::uint64_t offset) = 0;
  // Why the last read failed, in the system's words; empty when unknown.
  virtual std::string Fault() const { return {}; }
};

// Bytes held in memory; they must outlive the source.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  explicit MemorySource(std::string_view text)
      : bytes_(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()) {}
  std::size_t Read(std::span<std::uint8_t> into) override;
  bool SeekTo(std::uint64_t offset) override;

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

}  // namespace stavix
