// The object record builder and access to the records of the staff being converted.
#pragma once

#include <cstdint>

#include "core/conversion_state.h"
#include "core/records.h"

namespace stavix {

// Writes all 22 bytes of the record at `index`. Nothing is stored for an index
// outside 1 to 255; such objects are still counted by the caller.
void BuildObject(ConversionState& state, unsigned index, std::uint16_t x, std::uint16_t y, std::uint8_t glyph,
                 std::uint8_t object_kind, const ObjectParameters& parameters = {});

inline bool InObjectArray(unsigned index) { return index >= 1 && index <= kMaxObjects; }

inline constexpr ObjectRecord kEmptyObject{};
inline constexpr SideRecord kEmptySide{};

// The record at `index`; all zeros outside 1 to 255.
inline const ObjectRecord& ObjectAt(const ConversionState& state, unsigned index) {
  return InObjectArray(index) ? state.arrays.objects[index] : kEmptyObject;
}
// The record at `index` for changing in place; nullptr outside 1 to 255.
inline ObjectRecord* MutableObjectAt(ConversionState& state, unsigned index) {
  return InObjectArray(index) ? &state.arrays.objects[index] : nullptr;
}

// The side record at `index`; all zeros outside 1 to 255.
inline const SideRecord& SideAt(const ConversionState& state, unsigned index) {
  return InObjectArray(index) ? state.arrays.side_records[index] : kEmptySide;
}
// The side record at `index` for setting flags; nullptr outside 1 to 255.
inline SideRecord* MutableSideAt(ConversionState& state, unsigned index) {
  return InObjectArray(index) ? &state.arrays.side_records[index] : nullptr;
}

inline std::uint8_t ObjectByte(const ConversionState& state, unsigned index, int at) {
  return ObjectAt(state, index)[static_cast<std::size_t>(at)];
}
inline std::uint16_t ObjectX(const ConversionState& state, unsigned index) {
  return ReadWord(ObjectAt(state, index), offset::kX);
}
inline std::uint16_t ObjectY(const ConversionState& state, unsigned index) {
  return ReadWord(ObjectAt(state, index), offset::kY);
}
inline std::uint8_t ObjectKind(const ConversionState& state, unsigned index) {
  return ObjectByte(state, index, offset::kKind);
}
void SetObjectX(ConversionState& state, unsigned index, int x);
void SetFixedFlag(ConversionState& state, unsigned index);

// The nearest regular note before `index`, 0 when there is none.
unsigned PreviousNote(const ConversionState& state, unsigned index);
// The nearest regular note after `index` up to `count`, 0 when there is none.
unsigned NextNote(const ConversionState& state, unsigned index, unsigned count);

// The staff record of staff k (from 1) in the staff table.
inline StaffRecord& StaffRecordOf(ConversionState& state, unsigned k) { return state.arrays.staff_table[k - 1]; }

// Clears the object records and side records that the last staff used, so
// that a staff is scanned into all-zero arrays.
void ClearStaffObjects(ConversionState& state);

}  // namespace stavix
