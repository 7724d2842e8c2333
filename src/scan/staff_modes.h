// The modes the music of a staff opens and its next notes read: a chord, a
// grace group, a slur, a tuplet waiting for its first note. They hold over
// the continued lines of the staff; the staff start's own objects (the
// tempo's note) read none of them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/text_utilities.h"
#include "notes/fraction.h"

namespace stavix {

// A slur opened and not yet closed. Record indexes are kept wider than a byte
// so that an index beyond 255 stays beyond 255 (the staff is rejected later,
// and nothing reads a wrong record).
struct OpenSlur {
  unsigned start = 0;  // the note its curve starts at; on the staff before for one carried over its end
  int bend = 0;        // how its curve bends: away from the start's stem
  bool from_staff_before = false;
};

// At most this many slurs are open at once: a further one takes the place of
// the oldest.
inline constexpr std::size_t kMaxOpenSlurs = 8;

struct StaffModes {
  std::uint8_t chord_mode = 0;
  // The chord being written: the bracket that opened it ('[' or '+'), its
  // first regular note and that note's length in whole notes, and the
  // broken-rhythm marks written before it, which apply to the whole chord.
  char chord_opening = 0;
  unsigned chord_first_note = 0;
  double chord_first_length = 0;
  Fraction chord_first_fraction;  // the same length, exact
  Text chord_broken_marks;
  // The '(' written before the chord being written: the slurs that start at it.
  std::uint8_t chord_slur_opens = 0;
  // The marks written before the chord's bracket (staccato, roll, fermata,
  // ...), which stand over the whole chord.
  Text chord_note_marks;
  std::uint8_t grace_mode = 0;
  // The slurs opened and not yet closed, the innermost last.
  std::array<OpenSlur, kMaxOpenSlurs> open_slurs{};
  std::uint8_t open_slur_count = 0;
  std::uint8_t tuplet_pending = 0;
  std::uint8_t pending_tuplet_count = 0;
  std::uint8_t pending_tuplet_notes = 0;
  // The tuplet being played: its notes, rests and chords still to come, and
  // the ratio of their sounding length to their written one.
  std::uint8_t tuplet_left = 0;
  Fraction tuplet_ratio{1, 1};
  unsigned tuplet_first_note = 0;  // whose side record holds the mark's count of notes
  // The note of a tempo marking: placed as one note, taking no time of the bar.
  bool tempo_note = false;
};

}  // namespace stavix
