// Voice overlays: music written after '&' in a bar is a second voice for
// that bar, sounding from its bar line with the music before the '&'; "(&"
// starts an overlay that spans bar lines, the voice's music after it going
// on to the next '&' and the overlay's from there to "&)", both from the
// point "(&" stands at. Each further '&' adds one more voice.
//
// The page shows an overlay on a staff of its own under the staff of its
// voice: the scan reads the staff's music once for the voice, keeping where
// its bars end, and once for each overlay, taking only that overlay's music
// and filling the time it leaves with rests, so that its bar lines stand
// where the voice's do.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "abc/music_tokens.h"
#include "notes/fraction.h"

namespace stavix {

// Where the music read so far stands among the overlays of a staff.
struct OverlayReading {
  unsigned layer = 0;     // 0: the voice's own music; k: its k-th overlay
  bool spanning = false;  // within "(&" ... "&)": bar lines do not end the overlay
  unsigned layers = 0;    // the most overlays that one bar of the staff has
};

// What the staff showing one layer does with a token.
struct OverlayStep {
  bool take = false;  // the token is that layer's music, or what every layer shows (a bar line, a key change)
  // The point where the voice and its overlays meet again (a bar line, the
  // start of an overlay over several bars): the voice keeps the time it has
  // reached there, an overlay fills the time up to it with a rest.
  bool meets = false;
};

// Reads the token, moving the reading on to the layer after it; `shown` is
// the layer of the staff being scanned.
OverlayStep StepOverlay(OverlayReading& reading, const MusicToken& token, unsigned shown);

// The staff of one layer: which it shows and, for an overlay, the times the
// voice's music has reached at each point where they meet, in order.
struct OverlayScan {
  unsigned shown = 0;
  OverlayReading reading;
  std::vector<std::optional<Fraction>> meeting_times;
  std::size_t next_meeting = 0;
};

// The length of the rest that brings an overlay that has reached `time` in
// its bar to where the voice has reached, `voice_time`, in units of `unit`:
// nothing when the overlay has reached it, or a time is not known.
std::optional<NoteLength> FillingRest(std::optional<Fraction> time, std::optional<Fraction> voice_time, Fraction unit);

}  // namespace stavix
