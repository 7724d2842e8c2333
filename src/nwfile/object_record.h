// The object record builder and access to the records of the staff being converted.
#pragma once

#include <cstdint>

#include "driver/conversion_state.h"
#include "nwfile/records.h"

namespace stavix {

// Writes all 22 bytes of the record at `index`. Nothing is stored for an index
// outside 1 to 255; such objects are still counted by the caller.
void BuildObject(ConversionState& state, unsigned index, std::uint16_t x, std::uint16_t y, std::uint8_t glyph,
                 std::uint8_t object_kind, const ObjectParameters& parameters = {});

// The record at `index`; all zeros outside 1 to 255.
const ObjectRecord& ObjectAt(const ConversionState& state, unsigned index);
// The record at `index` for changing in place; nullptr outside 1 to 255.
ObjectRecord* MutableObjectAt(ConversionState& state, unsigned index);

// The side record at `index`; all zeros outside 1 to 255.
const SideRecord& SideAt(const ConversionState& state, unsigned index);
// The side record at `index` for setting flags; nullptr outside 1 to 255.
SideRecord* MutableSideAt(ConversionState& state, unsigned index);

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

// Clears every object record and side record before a staff is scanned.
void ClearStaffObjects(ConversionState& state);

}  // namespace stavix
