#include "play/midi_file.h"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <vector>

namespace stavix {

namespace {

// The chunks: a header chunk, then one track chunk per track.
constexpr char kHeaderChunk[] = "MThd";
constexpr char kTrackChunk[] = "MTrk";
constexpr std::uint32_t kHeaderLength = 6;
constexpr std::uint16_t kFormatTracksTogether = 1;  // the tracks play at once, from one tempo track

// Channel messages: the status byte's high nibble, the channel in the low.
constexpr std::uint8_t kNoteOff = 0x80;
constexpr std::uint8_t kNoteOn = 0x90;
constexpr std::uint8_t kProgramChange = 0xC0;
constexpr std::uint8_t kReleaseVelocity = 64;
constexpr std::uint8_t kAcousticGrandPiano = 0;

// Meta events: 0xFF, the type, the length of the data, the data.
constexpr std::uint8_t kMeta = 0xFF;
constexpr std::uint8_t kMetaTrackName = 0x03;
constexpr std::uint8_t kMetaEndOfTrack = 0x2F;
constexpr std::uint8_t kMetaTempo = 0x51;  // three bytes: microseconds per quarter

constexpr int kPercussionChannel = 9;
constexpr int kChannels = 16;

void Put16(std::string& out, std::uint32_t value) {
  out += static_cast<char>((value >> 8) & 0xFF);
  out += static_cast<char>(value & 0xFF);
}

void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value >> 16);
  Put16(out, value & 0xFFFF);
}

// A variable-length quantity: seven bits a byte, most significant first, the
// high bit set on every byte but the last.
void PutVariable(std::string& out, std::uint32_t value) {
  std::uint8_t bytes[5];
  int count = 0;
  do {
    bytes[count++] = static_cast<std::uint8_t>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (count > 1) out += static_cast<char>(bytes[--count] | 0x80);
  out += static_cast<char>(bytes[0]);
}

void PutMeta(std::string& track, std::uint8_t type, const std::string& data) {
  PutVariable(track, 0);
  track += static_cast<char>(kMeta);
  track += static_cast<char>(type);
  PutVariable(track, static_cast<std::uint32_t>(data.size()));
  track += data;
}

void PutTrack(std::string& out, std::string track) {
  PutMeta(track, kMetaEndOfTrack, "");
  out += kTrackChunk;
  Put32(out, static_cast<std::uint32_t>(track.size()));
  out += track;
}

std::string TempoTrack(const Performance& performance) {
  std::string track;
  std::string tempo;
  const auto microseconds = static_cast<std::uint32_t>(std::clamp(performance.microseconds_per_quarter, 1, 0xFFFFFF));
  tempo += static_cast<char>((microseconds >> 16) & 0xFF);
  tempo += static_cast<char>((microseconds >> 8) & 0xFF);
  tempo += static_cast<char>(microseconds & 0xFF);
  PutMeta(track, kMetaTempo, tempo);
  return track;
}

// A key pressed or released at a tick; at one tick releases go first, so a
// note struck again right after itself sounds again.
struct KeyEvent {
  std::int64_t tick;
  bool on;
  int key;
  int velocity;
};

std::string VoiceTrack(const PerformedVoice& voice, int channel) {
  std::string track;
  if (!voice.name.empty()) PutMeta(track, kMetaTrackName, voice.name);
  PutVariable(track, 0);
  track += static_cast<char>(kProgramChange | channel);
  track += static_cast<char>(kAcousticGrandPiano);
  std::vector<KeyEvent> events;
  events.reserve(voice.notes.size() * 2);
  for (const PerformedNote& note : voice.notes) {
    events.push_back({note.start, true, note.key, note.velocity});
    events.push_back({note.start + note.length, false, note.key, kReleaseVelocity});
  }
  std::stable_sort(events.begin(), events.end(), [](const KeyEvent& a, const KeyEvent& b) {
    return std::tie(a.tick, a.on) < std::tie(b.tick, b.on);
  });
  std::int64_t now = 0;
  for (const KeyEvent& e : events) {
    const std::int64_t tick = std::max<std::int64_t>(e.tick, now);
    PutVariable(track, static_cast<std::uint32_t>(std::min<std::int64_t>(tick - now, 0x0FFFFFFF)));
    now = tick;
    track += static_cast<char>((e.on ? kNoteOn : kNoteOff) | channel);
    track += static_cast<char>(e.key & 0x7F);
    track += static_cast<char>(e.velocity & 0x7F);
  }
  return track;
}

}  // namespace

int VoiceChannel(std::size_t voice) {
  const int channel = static_cast<int>(voice % (kChannels - 1));
  return channel >= kPercussionChannel ? channel + 1 : channel;
}

std::string MidiFileBytes(const Performance& performance) {
  std::string out = kHeaderChunk;
  Put32(out, kHeaderLength);
  Put16(out, kFormatTracksTogether);
  Put16(out, static_cast<std::uint32_t>(performance.voices.size() + 1));
  Put16(out, kTicksPerQuarter);
  PutTrack(out, TempoTrack(performance));
  for (std::size_t v = 0; v < performance.voices.size(); ++v) {
    PutTrack(out, VoiceTrack(performance.voices[v], VoiceChannel(v)));
  }
  return out;
}

}  // namespace stavix
