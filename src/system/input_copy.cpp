/*
 * Moves a stream block by block into a target, checking the size limit and the free room before
 * each block is written. Every refusal or read failure leaves as a FatalError, with its reason put
 * in the caller's fault.
 */
#include "system/input_copy.h"

#include <vector>

#include "core/fatal_error.h"

namespace stavix {

namespace {

constexpr const char* kReadError = "Error reading from .ABC file.";
constexpr std::size_t kBlock = 64 * 1024;

[[noreturn]] void CopyFails(FileFault& fault, std::string reason) {
  fault.reason = std::move(reason);
  FatalExit(kReadError);
}

}  // namespace

void CopyInput(ByteSource& stream, CopyTarget& target, FileFault& fault, std::uint64_t most) {
  const std::string cannot = "cannot make a temporary copy of the input: ";
  std::vector<std::uint8_t> block(kBlock);
  std::uint64_t copied = 0;
  try {
    while (const std::size_t n = stream.Read(block)) {
      // Subtracting keeps the sum from overflowing, as copied never exceeds most: with most 100
      // and copied 90, a block of 11 is refused.
      if (n > most - copied) {
        CopyFails(fault, "the input holds more than " + SizeText(most) + ", the most taken from a pipe or a device");
      }
      // Each block is looked at before it is written, so that no copy, however
      // small its file system, leaves it less than a tenth free.
      std::uint64_t total = 0;
      std::uint64_t free = 0;
      // free < n is tested first because the unsigned difference would wrap. With total 1000 and
      // free 150, 50 bytes pass and 51 do not. When Room returns false, the check is skipped.
      if (target.Room(total, free) && (free < n || free - n < total / 10)) {
        CopyFails(fault, cannot + "it would leave the temporary folder's file system less than a tenth free");
      }
      std::string reason;
      if (!target.Append(std::span(block).first(n), reason)) CopyFails(fault, cannot + reason);
      copied += n;
    }
  } catch (const FatalError&) {
    // CopyFails has set its reason already; an empty one means the stream itself failed.
    if (fault.reason.empty()) fault.reason = stream.Fault();
    throw;
  }
}

std::string SizeText(std::uint64_t bytes) {
  constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
  if (bytes < 1024 || bytes % 1024 != 0) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  std::uint64_t amount = bytes / 1024;
  int unit = 0;
  // 1048576 KiB becomes 1024 MiB, then 1 GiB; the unit test stops at the last name.
  while (amount % 1024 == 0 && unit + 1 < 4) {
    amount /= 1024;
    ++unit;
  }
  return std::to_string(amount) + " " + kUnits[unit];
}

}  // namespace stavix
