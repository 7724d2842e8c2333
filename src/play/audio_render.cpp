#include "play/audio_render.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

#include "core/fatal_error.h"
#include "play/midi_file.h"
#include "play/wav_file.h"

namespace stavix {

namespace {

constexpr int kRate = 44100;
constexpr double kTailSeconds = 1.5;
constexpr int kPiano = 0;
constexpr double kGain = 1.0;  // FluidSynth's own 0.2 leaves a single voice faint

struct KeyEvent {
  std::int64_t tick;
  bool on;
  int channel;
  int key;
  int velocity;
};

// The synthesizer's settings and the synthesizer, freed in that order's reverse.
struct Synth {
  std::unique_ptr<fluid_settings_t, decltype(&delete_fluid_settings)> settings{new_fluid_settings(),
                                                                               &delete_fluid_settings};
  std::unique_ptr<fluid_synth_t, decltype(&delete_fluid_synth)> synth{nullptr, &delete_fluid_synth};
};

void LoadSoundFont(fluid_synth_t* synth) {
  for (const char* path : kSoundFonts) {
    if (fluid_is_soundfont(path) && fluid_synth_sfload(synth, path, 1) != FLUID_FAILED) return;
  }
  FatalExit("no General MIDI SoundFont found (Debian: apt-get install fluid-soundfont-gm)");
}

}  // namespace

std::string RenderWav(const Performance& performance) {
  // FluidSynth's own messages would be more than the one line a failure prints.
  for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
    fluid_set_log_function(level, nullptr, nullptr);
  }
  Synth s;
  if (!s.settings) FatalExit("cannot start FluidSynth");
  fluid_settings_setnum(s.settings.get(), "synth.sample-rate", kRate);
  fluid_settings_setnum(s.settings.get(), "synth.gain", kGain);
  s.synth.reset(new_fluid_synth(s.settings.get()));
  if (!s.synth) FatalExit("cannot start FluidSynth");
  fluid_synth_t* synth = s.synth.get();
  LoadSoundFont(synth);
  std::vector<KeyEvent> events;
  for (std::size_t v = 0; v < performance.voices.size(); ++v) {
    const int channel = VoiceChannel(v);
    fluid_synth_program_change(synth, channel, kPiano);
    for (const PerformedNote& note : performance.voices[v].notes) {
      events.push_back({note.start, true, channel, note.key, note.velocity});
      events.push_back({note.start + note.length, false, channel, note.key, 0});
    }
  }
  std::stable_sort(events.begin(), events.end(), [](const KeyEvent& a, const KeyEvent& b) {
    return std::tie(a.tick, a.on) < std::tie(b.tick, b.on);
  });
  const double seconds_per_tick = performance.microseconds_per_quarter / 1e6 / kTicksPerQuarter;
  std::vector<std::int16_t> samples;
  std::int64_t frames = 0;
  auto render_to = [&](std::int64_t frame) {
    if (frame <= frames) return;
    const std::size_t at = samples.size();
    samples.resize(at + static_cast<std::size_t>(frame - frames) * 2);
    fluid_synth_write_s16(synth, static_cast<int>(frame - frames), samples.data() + at, 0, 2, samples.data() + at, 1,
                          2);
    frames = frame;
  };
  for (const KeyEvent& e : events) {
    render_to(static_cast<std::int64_t>(static_cast<double>(e.tick) * seconds_per_tick * kRate));
    if (e.on) {
      fluid_synth_noteon(synth, e.channel, e.key, e.velocity);
    } else {
      fluid_synth_noteoff(synth, e.channel, e.key);
    }
  }
  render_to(frames + static_cast<std::int64_t>(kTailSeconds * kRate));
  return WavFileBytes(samples, kRate);
}

}  // namespace stavix
