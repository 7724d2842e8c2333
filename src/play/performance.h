// The page as a musician performs it: the notes of each voice as MIDI keys
// with a start and a length in ticks, repeats and endings played as written,
// D.C. and D.S. taken where the page shows them, the tempo of the page's
// tempo mark and the loudness of its dynamics marks. The MIDI file, the
// rendered audio and the page's player all play this one performance.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/nw_page.h"

namespace stavix {

// Ticks per quarter note: a quarter of 480 holds every tuplet of 2 to 9 notes
// of an eighth or longer, as abc2midi counts them.
inline constexpr int kTicksPerQuarter = 480;

// A quarter = 120 when the page shows no tempo mark.
inline constexpr int kDefaultMicrosecondsPerQuarter = 500000;

// mf when the page shows no dynamics mark before a note.
inline constexpr int kDefaultVelocity = 80;

struct PerformedNote {
  std::int64_t start = 0;   // in ticks from the start of the tune
  std::int64_t length = 0;  // in ticks, at least 1
  int key = 60;             // MIDI key: middle C is 60
  int velocity = kDefaultVelocity;
  bool grace = false;
  unsigned staff = 0;  // the staff (from 0) and x of the note head it plays
  std::uint16_t x = 0;
};

// A voice: the staves from one with a voice name to the next such staff, or
// the whole page when no staff has one.
struct PerformedVoice {
  std::string name;
  std::vector<PerformedNote> notes;  // by start, then key
};

struct Performance {
  int microseconds_per_quarter = kDefaultMicrosecondsPerQuarter;
  std::vector<PerformedVoice> voices;
};

Performance PerformPage(const NwFile& file);

// The velocity of a dynamics mark ("p", "mf", "ff", ...); 0 for other texts.
int DynamicsVelocity(std::string_view mark);

}  // namespace stavix
