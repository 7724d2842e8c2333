/*
 * Fills, searches and clears the records of the current staff, which sit in two parallel arrays
 * under one index. Writes outside 1 to 255 are dropped and reads there give zeros, so callers may
 * count past the arrays.
 */
#include "core/object_record.h"

#include <algorithm>

namespace stavix {

void BuildObject(ConversionState& state, unsigned index, std::uint16_t x, std::uint16_t y, std::uint8_t glyph,
                 std::uint8_t object_kind, const ObjectParameters& parameters) {
  ObjectRecord* record = MutableObjectAt(state, index);
  if (record == nullptr) return;
  (*record)[offset::kStaff] = state.scan.current_staff;
  (*record)[offset::kIndex] = static_cast<std::uint8_t>(index);
  WriteWord(*record, offset::kX, x);
  WriteWord(*record, offset::kY, y);
  (*record)[offset::kGlyph] = glyph;
  (*record)[offset::kKind] = object_kind;
  // The parameters fill the record from byte 8 to its end.
  std::copy(parameters.bytes.begin(), parameters.bytes.end(), record->begin() + 8);
}

void SetObjectX(ConversionState& state, unsigned index, int x) {
  if (ObjectRecord* record = MutableObjectAt(state, index)) WriteWord(*record, offset::kX, x);
}

void SetFixedFlag(ConversionState& state, unsigned index) {
  if (SideRecord* side = MutableSideAt(state, index)) side->fixed = 1;
}

unsigned PreviousNote(const ConversionState& state, unsigned index) {
  // Index 0 would wrap around in the subtraction below and start the search at 255.
  if (index <= 1) return 0;
  for (unsigned k = std::min(index - 1, kMaxObjects); k >= 1; --k) {
    if (SideAt(state, k).note) return k;
  }
  return 0;
}

unsigned NextNote(const ConversionState& state, unsigned index, unsigned count) {
  for (unsigned k = index + 1; k <= count; ++k) {
    if (SideAt(state, k).note) return k;
  }
  return 0;
}

void ClearStaffObjects(ConversionState& state) {
  // The extra one covers the unused slot 0: with 10 objects in use, slots 0 to 10 are cleared.
  const std::size_t used = std::min<std::size_t>(state.arrays.objects_in_use, kMaxObjects) + 1;
  std::fill_n(state.arrays.objects.get(), used, ObjectRecord{});
  std::fill_n(state.arrays.side_records.get(), used, SideRecord{});
  // Until a smaller count is stored, the next call clears the whole arrays.
  state.arrays.objects_in_use = kMaxObjects;
}

}  // namespace stavix
