/*
 * Runs CopyInput from a source in memory to a target that imitates a file system with a given size
 * and free space. One table covers the two limits, the bound on the input and the tenth of the
 * file system that must stay free, at their exact edges. The expected reason also tells whether
 * the copy should succeed. The other tests pin the wording of sizes and the bound the programs
 * use.
 */
#include "system/input_copy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/fatal_error.h"

namespace stavix {
namespace {

// A copy in memory on a file system of `total` bytes with `free` of them free.
class MemoryCopy final : public CopyTarget {
 public:
  // With room_known false, Room reports failure and only Append can notice that space has run out.
  MemoryCopy(std::uint64_t total, std::uint64_t free, bool room_known = true)
      : total_(total), free_(free), room_known_(room_known) {}
  bool Append(std::span<const std::uint8_t> bytes, std::string& reason) override {
    // A block that does not fit is refused whole: neither the copy nor the free count changes.
    if (bytes.size() > free_) {
      reason = "No space left on device";
      return false;
    }
    copy.insert(copy.end(), bytes.begin(), bytes.end());
    free_ -= bytes.size();
    return true;
  }
  bool Room(std::uint64_t& total, std::uint64_t& free) override {
    total = total_;
    free = free_;
    return room_known_;
  }
  std::vector<std::uint8_t> copy;

 private:
  std::uint64_t total_;
  std::uint64_t free_;
  bool room_known_;
};

TEST(InputCopy, BoundedBySizeAndByTheRoomLeft) {
  constexpr std::uint64_t kKiB = 1024;
  const std::string cannot = "cannot make a temporary copy of the input: ";
  const std::string no_room = cannot + "it would leave the temporary folder's file system less than a tenth free";
  struct Case {
    const char* what;
    std::size_t input;
    std::uint64_t most;
    std::uint64_t total;
    std::uint64_t free;
    bool room_known;
    std::string reason;  // empty when the whole input is copied
  };
  // The edge of the tenth: 2000 KiB in total with 400 free leaves 200 KiB after a 200 KiB input,
  // which is just enough, and one byte more is refused. In the case past the bound there is plenty
  // of room, so only the bound can refuse it.
  const Case cases[] = {
      {"the bound exactly", 200 * kKiB, 200 * kKiB, 10000 * kKiB, 10000 * kKiB, true, ""},
      {"a byte past the bound", 200 * kKiB + 1, 200 * kKiB, 10000 * kKiB, 10000 * kKiB, true,
       "the input holds more than 200 KiB, the most taken from a pipe or a device"},
      {"a tenth left exactly", 200 * kKiB, 1 << 30, 2000 * kKiB, 400 * kKiB, true, ""},
      {"a byte less than a tenth left", 200 * kKiB + 1, 1 << 30, 2000 * kKiB, 400 * kKiB, true, no_room},
      {"a full file system", 1, 1 << 30, 2000 * kKiB, 0, true, no_room},
      {"room unknown, the write fails", 200 * kKiB, 1 << 30, 0, 100 * kKiB, false, cannot + "No space left on device"},
      {"an empty input", 0, 0, 0, 0, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> input(c.input, 'a');
    MemorySource source(input);
    MemoryCopy copy(c.total, c.free, c.room_known);
    FileFault fault;
    bool copied = true;
    try {
      CopyInput(source, copy, fault, c.most);
    } catch (const FatalError& error) {
      copied = false;
      // The exception carries the same text for each refusal; what went wrong is in fault.reason.
      EXPECT_EQ(error.message, "Error reading from .ABC file.");
    }
    EXPECT_EQ(copied, c.reason.empty());
    EXPECT_EQ(fault.reason, c.reason);
    if (copied) {
      EXPECT_EQ(copy.copy, input);
    }
  }
}

TEST(InputCopy, SizesAsPeopleReadThem) {
  // A larger unit is used only when it divides the size exactly: 1536 KiB is one and a half MiB
  // and stays in KiB, and 1025 stays in bytes.
  EXPECT_EQ(SizeText(std::uint64_t{1} << 30), "1 GiB");
  EXPECT_EQ(SizeText(std::uint64_t{256} << 20), "256 MiB");
  EXPECT_EQ(SizeText(1536 * 1024), "1536 KiB");
  EXPECT_EQ(SizeText(1024), "1 KiB");
  EXPECT_EQ(SizeText(1000), "1000 bytes");
  EXPECT_EQ(SizeText(1025), "1025 bytes");
  EXPECT_EQ(SizeText(1), "1 byte");
}

TEST(InputCopy, TheProgramsTakeAtMostOneGiB) { EXPECT_EQ(kMostCopiedInput, std::uint64_t{1} << 30); }

}  // namespace
}  // namespace stavix
