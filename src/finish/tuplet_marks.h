// The number over (or under) the notes of a tuplet.
#pragma once

#include <cstdint>

#include "core/conversion_state.h"

namespace stavix {

// Writes the mark of an n-tuplet into the slot kept before its first note.
void PlaceTupletMark(ConversionState& state, unsigned slot, std::uint8_t n, unsigned count);

}  // namespace stavix
