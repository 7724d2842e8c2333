// The words of a song on the finished staff: each syllable centred under the
// note it is sung to, a verse to a text line; verses the staff's objects have
// no room for, and the W: lines, as lines of text under the last staff.
#pragma once

#include <cstdint>
#include <vector>

#include "abc/lyrics.h"
#include "core/staff_draft.h"
#include "finish/staff_place.h"

namespace stavix {

// Makes room for the staff's syllables before it is finished: the marks shown
// under a staff (dynamics) go above it, as vocal music has them, and the
// music moves apart where the syllables of two neighbouring notes would touch.
void MakeRoomForWords(StaffDraft& draft, std::uint16_t baseline, std::vector<StaffSyllable> syllables, unsigned count);

// Places the staff's syllables under their notes, and under the last staff the
// words after the tune, after object `count`, as far as the staff has room
// for them; returns the staff's object count.
unsigned PlaceWords(StaffDraft& draft, const StaffPlace& place, SongWords& song, unsigned count);

}  // namespace stavix
