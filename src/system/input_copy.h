// An input that cannot be read twice (a pipe, a terminal, a device) is copied
// into a temporary file first, so that the tune search can go back in it. The
// copy is bounded: by size, and by the room left where it lies.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/byte_source.h"
#include "system/file_system.h"

namespace stavix {

// The most bytes taken from such an input: no ABC collection comes near it
// (the largest public ones hold tens of MiB), and an endless one (/dev/zero)
// ends there. Defined alone in input_limit.cpp, so that a test build of the
// programs can link a smaller one in its place.
extern const std::uint64_t kMostCopiedInput;

// Where the copy goes: a temporary file of the system's.
class CopyTarget {
 public:
  virtual ~CopyTarget() = default;
  // Appends every byte; false with the system's reason.
  virtual bool Append(std::span<const std::uint8_t> bytes, std::string& reason) = 0;
  // The size of the file system the copy lies on and its bytes free to this
  // run; false when the system does not tell.
  virtual bool Room(std::uint64_t& total, std::uint64_t& free) = 0;
};

// Copies the stream to its end. When the stream fails, holds more than `most`
// bytes, cannot be copied, or would leave the copy's file system less than a
// tenth free, it stops at once and throws FatalError ("Error reading from
// .ABC file."), with the reason in `fault`.
void CopyInput(ByteSource& stream, CopyTarget& target, FileFault& fault, std::uint64_t most = kMostCopiedInput);

// A size as people read it: "1 GiB", "256 KiB", "100 bytes".
std::string SizeText(std::uint64_t bytes);

}  // namespace stavix
