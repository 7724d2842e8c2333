// The bytes of a Standard MIDI File (format 1) of a performance: a first
// track with the tempo, then one track per voice, each on a channel of its
// own.
#pragma once

#include <string>

#include "play/performance.h"

namespace stavix {

// The channel (0 to 15) of the voice of index `voice`: in order, past the
// percussion channel 9.
int VoiceChannel(std::size_t voice);

std::string MidiFileBytes(const Performance& performance);

}  // namespace stavix
