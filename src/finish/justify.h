// Stretching a staff to the full line width, and drawing in a short last staff.
#pragma once

#include "core/conversion_state.h"

namespace stavix {

// Moves the music objects from `first` to `count` so that the last lands on
// the justified right edge; a short last staff is left as it is.
void JustifyStaff(ConversionState& state, unsigned first, unsigned count);

// Ends a short last staff just after its last object.
void ShortenLastStaff(ConversionState& state, unsigned count);

}  // namespace stavix
