// A small reader of Standard MIDI Files for the tests: the notes of every
// track, each from its note-on to the note-off (or note-on of velocity 0)
// of its key and channel, in ticks, and the tempo.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace stavix::testing {

struct MidiNote {
  std::int64_t start = 0;
  std::int64_t length = 0;
  int key = 0;
  int velocity = 0;
  int channel = 0;
  std::size_t track = 0;
};

struct MidiContents {
  int format = 0;
  int ticks_per_quarter = 0;
  std::vector<int> tempos;  // microseconds per quarter, in the order met
  std::vector<std::string> track_names;
  std::vector<MidiNote> notes;  // by track, then by start
};

// The file's contents; nullopt and `error` set for bytes that are no MIDI file.
std::optional<MidiContents> ReadMidi(const std::string& bytes, std::string& error);

}  // namespace stavix::testing
