/*
 * Writes an NW file whose staff table is completed last: the header goes out first, then zeros
 * where the table belongs, and RewriteStaffTable later seeks back to put the real records over
 * them. The working arrays in the state must be allocated before StaffTablePass fills the table,
 * and the rewrite releases them. A failed write or allocation throws FatalError.
 */
#include "convert/nw_layout.h"

#include <array>
#include <new>
#include <vector>

#include "core/fatal_error.h"
#include "core/object_record.h"
#include "core/records.h"

namespace stavix {

// Both record types are written as raw memory, so each must be exactly 22 bytes or every later
// offset in the file would shift.
static_assert(sizeof(ObjectRecord) == kRecordSize && sizeof(StaffRecord) == kRecordSize);

namespace {

void WriteOrFail(OutputSink& output, std::span<const std::uint8_t> bytes, const char* message) {
  if (!output.Write(bytes)) FatalExit(message);
}

constexpr const char* kWriteError = "Error writing to file!";

template <typename T>
std::unique_ptr<T[]> AllocateOrFail(std::size_t count, const char* message) {
  // The nothrow form returns null on shortage, which becomes a FatalError with its own message;
  // the trailing () value-initializes the elements.
  T* block = new (std::nothrow) T[count]();
  if (block == nullptr) FatalExit(message);
  return std::unique_ptr<T[]>(block);
}

}  // namespace

void WriteNwHeader(const TuneHeader& header, OutputSink& output, Console& console) {
  console.Write("Writing main staff information...");
  std::array<std::uint8_t, kRecordSize> bytes = kNwHeader;
  bytes[kHeaderStaffCount] = header.staff_count;
  WriteOrFail(output, bytes, "Error writing to .NW file.");
  PrintLine(console, "Done");
}

void AllocateWorkingArrays(ConversionState& state) {
  state.arrays.staff_table = AllocateOrFail<StaffRecord>(state.header.staff_count, "Out of memory for staff information.");
  state.arrays.side_records = AllocateOrFail<SideRecord>(kMaxObjects + 1, "Out of memory for \"my\" information.");
  // Objects are numbered from 1, so 256 slots give indexes 1 to 255, and slot 0 is never written
  // out.
  state.arrays.objects = AllocateOrFail<ObjectRecord>(kMaxObjects + 1, "Out of object memory.");
}

void StaffTablePass(ConversionState& state, OutputSink& output, Console& console) {
  console.Write("Writing individual staves...");
  for (unsigned k = 1; k <= state.header.staff_count; ++k) StaffRecordOf(state, k) = MakeStaffRecord(k);
  // With 3 staves this reserves 66 zero bytes after the header, offsets 22 to 87.
  std::vector<std::uint8_t> placeholder(state.header.staff_count * kRecordSize);
  WriteOrFail(output, placeholder, kWriteError);
  PrintLine(console, "Done");
}

void WriteObjectBlock(const ConversionState& state, unsigned n, OutputSink& output) {
  const auto* first = reinterpret_cast<const std::uint8_t*>(&state.arrays.objects[1]);
  WriteOrFail(output, {first, n * kRecordSize}, kWriteError);
}

void RewriteStaffTable(ConversionState& state, OutputSink& output) {
  if (!output.SeekTo(kRecordSize)) FatalExit(kWriteError);
  const auto* table = reinterpret_cast<const std::uint8_t*>(state.arrays.staff_table.get());
  WriteOrFail(output, {table, state.header.staff_count * kRecordSize}, kWriteError);
  state.arrays.staff_table.reset();
  state.arrays.side_records.reset();
  state.arrays.objects.reset();
}

}  // namespace stavix
