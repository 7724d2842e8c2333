// The modes the music of a staff opens and its next notes read: a chord, a
// grace group, a slur, a tuplet waiting for its first note. They hold over
// the continued lines of the staff; the staff start's own objects (the
// tempo's note) read none of them.
#pragma once

#include <cstdint>

#include "core/text_utilities.h"

namespace stavix {

struct StaffModes {
  std::uint8_t chord_mode = 0;
  // The chord being written: the bracket that opened it ('[' or '+'), its
  // first regular note and that note's length in whole notes, and the
  // broken-rhythm marks written before it, which apply to the whole chord.
  char chord_opening = 0;
  unsigned chord_first_note = 0;
  double chord_first_length = 0;
  Text chord_broken_marks;
  // The marks written before the chord's bracket (staccato, roll, fermata,
  // ...), which stand over the whole chord.
  Text chord_note_marks;
  std::uint8_t grace_mode = 0;
  std::uint8_t slur_open = 0;
  // Record indexes are kept wider than a byte so that an index beyond 255
  // stays beyond 255 (the staff is rejected later, and nothing reads a wrong record).
  unsigned slur_start_note = 0;
  unsigned slur_end_note = 0;
  std::uint8_t tuplet_pending = 0;
  std::uint8_t pending_tuplet_count = 0;
  std::uint8_t pending_tuplet_notes = 0;
};

}  // namespace stavix
