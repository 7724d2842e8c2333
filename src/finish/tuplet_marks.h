// The number over (or under) the notes of a tuplet.
#pragma once

#include <cstdint>

#include "core/staff_draft.h"

namespace stavix {

// Writes the mark of an n-tuplet into the slot kept before its first note or
// rest, over (or under) the `notes` notes and rests of the group.
void PlaceTupletMark(StaffDraft& draft, std::uint16_t baseline, unsigned slot, std::uint8_t n, std::uint8_t notes,
                     unsigned count);

}  // namespace stavix
