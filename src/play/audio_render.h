// The performance made audible: every voice played through FluidSynth with a
// General MIDI SoundFont of the system, as a WAVE file's bytes. Built only
// where FluidSynth is found (STAVIX_HAVE_FLUIDSYNTH).
#pragma once

#include <string>

#include "play/performance.h"

namespace stavix {

// Where Debian's SoundFont packages put a General MIDI sound set, in the order tried.
inline constexpr const char* kSoundFonts[] = {
    "/usr/share/sounds/sf2/default-GM.sf2",  // the one the system chose
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",  // fluid-soundfont-gm
    "/usr/share/sounds/sf2/TimGM6mb.sf2",    // timgm6mb-soundfont
};

// The sound of the performance at 44100 frames a second, with a second and a
// half after the last note for it to die away. Throws FatalError when no
// SoundFont can be loaded.
std::string RenderWav(const Performance& performance);

}  // namespace stavix
