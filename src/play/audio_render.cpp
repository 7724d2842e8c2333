/*
 * Plays a performance through FluidSynth into memory and returns it as the bytes of a WAV file.
 * The library is loaded at run time and its functions are looked up by name; then come settings,
 * synthesizer and SoundFont, in that order. The notes of the voices become one list of key events
 * sorted by time, and sound is rendered up to each event before the event is applied. Any step of
 * the setup that fails ends the program with a message.
 */
#include "play/audio_render.h"

#include <dlfcn.h>
#include <fluidsynth.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/fatal_error.h"
#include "play/midi_file.h"
#include "play/wav_file.h"

namespace stavix {

namespace {

constexpr int kRate = 44100;
// Sound rendered past the last event, so that the final notes can die away.
constexpr double kTailSeconds = 1.5;
constexpr int kPiano = 0;
constexpr double kGain = 1.0;  // FluidSynth's own 0.2 leaves a single voice faint

// One press or release of a key. A release carries velocity 0, which is not passed on.
struct KeyEvent {
  std::int64_t tick;
  bool on;
  int channel;
  int key;
  int velocity;
};

// FluidSynth's library, loaded when sound is asked for: the MIDI file is
// written without the libraries FluidSynth brings with it, which take longer
// to load than the page takes to play.
class FluidSynth {
 public:
  // The library stays in memory once closed: GLib, under FluidSynth, leaves
  // handlers that run when the program ends.
  FluidSynth() : library_(dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {
    if (library_ == nullptr) FatalExit(std::string("cannot load FluidSynth (Debian: libfluidsynth3): ") + kLibrary);
  }
  ~FluidSynth() { dlclose(library_); }
  FluidSynth(const FluidSynth&) = delete;
  FluidSynth& operator=(const FluidSynth&) = delete;

  // The function of FluidSynth's API named `name`, of the type its header declares.
  template <typename Function>
  Function* Get(const char* name) const {
    void* found = dlsym(library_, name);
    if (found == nullptr) FatalExit(std::string("FluidSynth has no ") + name);
    return reinterpret_cast<Function*>(found);
  }

 private:
  static constexpr const char* kLibrary = STAVIX_FLUIDSYNTH_LIBRARY;
  void* library_;
};

}  // namespace

std::string RenderWav(const Performance& performance) {
  // Declared before the settings and the synthesizer so that it is destroyed after them: their
  // deleters are functions inside this library.
  const FluidSynth lib;
  // FluidSynth's own messages would be more than the one line a failure prints.
  const auto set_log = lib.Get<decltype(fluid_set_log_function)>("fluid_set_log_function");
  for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) set_log(level, nullptr, nullptr);
  const auto delete_settings = lib.Get<decltype(delete_fluid_settings)>("delete_fluid_settings");
  const auto delete_synth = lib.Get<decltype(delete_fluid_synth)>("delete_fluid_synth");
  const std::unique_ptr<fluid_settings_t, decltype(delete_settings)> settings(
      lib.Get<decltype(new_fluid_settings)>("new_fluid_settings")(), delete_settings);
  if (!settings) FatalExit("cannot start FluidSynth");
  const auto set_number = lib.Get<decltype(fluid_settings_setnum)>("fluid_settings_setnum");
  // Set before the synthesizer is created, as it takes its sample rate from the settings at that
  // point.
  set_number(settings.get(), "synth.sample-rate", kRate);
  set_number(settings.get(), "synth.gain", kGain);
  // Declared after the settings, so it is deleted before them.
  const std::unique_ptr<fluid_synth_t, decltype(delete_synth)> owned(
      lib.Get<decltype(new_fluid_synth)>("new_fluid_synth")(settings.get()), delete_synth);
  if (!owned) FatalExit("cannot start FluidSynth");
  fluid_synth_t* synth = owned.get();
  const auto is_soundfont = lib.Get<decltype(fluid_is_soundfont)>("fluid_is_soundfont");
  const auto load = lib.Get<decltype(fluid_synth_sfload)>("fluid_synth_sfload");
  // Tries the paths in order and stops at the first that loads; a path that is not a SoundFont is
  // passed over without a load.
  const bool loaded = std::any_of(std::begin(kSoundFonts), std::end(kSoundFonts), [&](const char* path) {
    return is_soundfont(path) && load(synth, path, 1) != FLUID_FAILED;
  });
  if (!loaded) FatalExit("no General MIDI SoundFont found (Debian: apt-get install fluid-soundfont-gm)");
  const auto program_change = lib.Get<decltype(fluid_synth_program_change)>("fluid_synth_program_change");
  const auto note_on = lib.Get<decltype(fluid_synth_noteon)>("fluid_synth_noteon");
  const auto note_off = lib.Get<decltype(fluid_synth_noteoff)>("fluid_synth_noteoff");
  const auto write = lib.Get<decltype(fluid_synth_write_s16)>("fluid_synth_write_s16");
  std::vector<KeyEvent> events;
  for (std::size_t v = 0; v < performance.voices.size(); ++v) {
    const int channel = VoiceChannel(v);
    program_change(synth, channel, kPiano);
    for (const PerformedNote& note : performance.voices[v].notes) {
      events.push_back({note.start, true, channel, note.key, note.velocity});
      events.push_back({note.start + note.length, false, channel, note.key, 0});
    }
  }
  // At the same tick releases sort before presses, since false is less than true. If key 60 ends
  // at tick 480 and starts again there, the other order would let the release silence the new
  // note.
  std::stable_sort(events.begin(), events.end(), [](const KeyEvent& a, const KeyEvent& b) {
    return std::tie(a.tick, a.on) < std::tie(b.tick, b.on);
  });
  // At 500000 microseconds a quarter lasts 0.5 seconds, which is 22050 frames at this rate.
  const double seconds_per_tick = performance.microseconds_per_quarter / 1e6 / kTicksPerQuarter;
  std::vector<std::int16_t> samples;
  std::int64_t frames = 0;
  // Renders from the last frame reached up to `frame`, and does nothing when that is not later, as
  // with the notes of a chord. Each frame takes two samples, left then right, hence the doubled
  // size and the step of 2.
  auto render_to = [&](std::int64_t frame) {
    if (frame <= frames) return;
    const std::size_t at = samples.size();
    samples.resize(at + static_cast<std::size_t>(frame - frames) * 2);
    write(synth, static_cast<int>(frame - frames), samples.data() + at, 0, 2, samples.data() + at, 1, 2);
    frames = frame;
  };
  for (const KeyEvent& e : events) {
    // Worked out from the event's absolute tick, not from the step since the last one, so rounding
    // does not add up over a long piece.
    render_to(static_cast<std::int64_t>(static_cast<double>(e.tick) * seconds_per_tick * kRate));
    if (e.on) {
      note_on(synth, e.channel, e.key, e.velocity);
    } else {
      note_off(synth, e.channel, e.key);
    }
  }
  // Adds 1.5 * 44100 = 66150 frames; a performance without notes yields just these.
  render_to(frames + static_cast<std::int64_t>(kTailSeconds * kRate));
  return WavFileBytes(samples, kRate);
}

}  // namespace stavix
