#include "convert/nw_layout.h"

#include <new>
#include <vector>

#include "core/fatal_error.h"
#include "core/object_record.h"
#include "core/records.h"

namespace stavix {

static_assert(sizeof(ObjectRecord) == kRecordSize && sizeof(StaffRecord) == kRecordSize);

namespace {

// Field widths of the NW header, in file order: every value but the staff count is fixed.
struct HeaderField {
  std::uint16_t value;
  int width;
};

// Appends a byte (width 1) or a word, low byte first (width 2).
void AppendValue(std::vector<std::uint8_t>& bytes, std::uint16_t value, int width) {
  if (width != 1 && width != 2) return;
  bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
  if (width == 2) bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void WriteOrFail(OutputSink& output, std::span<const std::uint8_t> bytes, const char* message) {
  if (!output.Write(bytes)) FatalExit(message);
}

constexpr const char* kWriteError = "Error writing to file!";

template <typename T>
std::unique_ptr<T[]> AllocateOrFail(std::size_t count, const char* message) {
  T* block = new (std::nothrow) T[count]();
  if (block == nullptr) FatalExit(message);
  return std::unique_ptr<T[]>(block);
}

}  // namespace

void WriteNwHeader(const ConversionState& state, OutputSink& output, Console& console) {
  console.Write("Writing main staff information...");
  const HeaderField fields[] = {{state.staff_count, 1}, {0, 1}, {0, 1}, {0, 2}, {3, 1}, {3, 1}, {10, 1}, {200, 2},
                                {1, 1},                 {0, 2}, {0, 2}, {0, 2}, {0, 1}, {0, 2}, {0, 2}};
  std::vector<std::uint8_t> bytes;
  for (const HeaderField& field : fields) AppendValue(bytes, field.value, field.width);
  WriteOrFail(output, bytes, "Error writing to .NW file.");
  PrintLine(console, "Done");
}

void AllocateWorkingArrays(ConversionState& state) {
  state.staff_table = AllocateOrFail<StaffRecord>(state.staff_count, "Out of memory for staff information.");
  state.side_records = AllocateOrFail<SideRecord>(kMaxObjects + 1, "Out of memory for \"my\" information.");
  state.objects = AllocateOrFail<ObjectRecord>(kMaxObjects + 1, "Out of object memory.");
}

StaffRecord MakeStaffRecord(unsigned k) {
  StaffRecord record{};
  WriteWord(record, 0, static_cast<int>(90 * k - 15));
  WriteWord(record, 2, static_cast<int>(90 * k + 3));
  WriteWord(record, 4, static_cast<int>(90 * k - 39));
  WriteWord(record, 8, 20);
  WriteWord(record, 10, kStaffEndX);
  return record;
}

void StaffTablePass(ConversionState& state, OutputSink& output, Console& console) {
  console.Write("Writing individual staves...");
  for (unsigned k = 1; k <= state.staff_count; ++k) StaffRecordOf(state, k) = MakeStaffRecord(k);
  std::vector<std::uint8_t> placeholder(state.staff_count * kRecordSize);
  WriteOrFail(output, placeholder, kWriteError);
  PrintLine(console, "Done");
}

void WriteObjectBlock(const ConversionState& state, unsigned n, OutputSink& output) {
  const auto* first = reinterpret_cast<const std::uint8_t*>(&state.objects[1]);
  WriteOrFail(output, {first, n * kRecordSize}, kWriteError);
}

void RewriteStaffTable(ConversionState& state, OutputSink& output) {
  if (!output.SeekTo(kRecordSize)) FatalExit(kWriteError);
  const auto* table = reinterpret_cast<const std::uint8_t*>(state.staff_table.get());
  WriteOrFail(output, {table, state.staff_count * kRecordSize}, kWriteError);
  state.staff_table.reset();
  state.side_records.reset();
  state.objects.reset();
}

}  // namespace stavix
