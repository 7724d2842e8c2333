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
  // Fills up to into.size() bytes from a byte offset; 0 at the end. Several
  // threads may call it at once, as long as none calls Read or SeekTo
  // meanwhile. Throws FatalError on a read fault.
  virtual std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> into);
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
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) override;

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

// A reader of a source that other threads read at the same time, each from a
// position of its own (through ReadAt).
class SharedSourceReader final : public ByteSource {
 public:
  explicit SharedSourceReader(ByteSource& shared) : shared_(shared) {}
  std::size_t Read(std::span<std::uint8_t> into) override;
  bool SeekTo(std::uint64_t offset) override {
    position_ = offset;
    return true;
  }
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
    return shared_.ReadAt(offset, into);
  }
  std::string Fault() const override { return shared_.Fault(); }

 private:
  ByteSource& shared_;
  std::uint64_t position_ = 0;
};

}  // namespace stavix
