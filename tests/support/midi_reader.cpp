#include "support/midi_reader.h"

#include <algorithm>
#include <map>
#include <utility>

namespace stavix::testing {

namespace {

struct Bytes {
  const std::string& data;
  std::size_t at = 0;
  std::size_t end = 0;

  bool Has(std::size_t n) const { return at + n <= end; }
  std::uint32_t Byte() { return static_cast<std::uint8_t>(data[at++]); }
  std::uint32_t Word(int n) {
    std::uint32_t value = 0;
    for (int k = 0; k < n; ++k) value = value << 8 | Byte();
    return value;
  }
  bool Variable(std::uint32_t& value) {
    value = 0;
    for (int k = 0; k < 4; ++k) {
      if (!Has(1)) return false;
      const std::uint32_t b = Byte();
      value = value << 7 | (b & 0x7F);
      if ((b & 0x80) == 0) return true;
    }
    return false;
  }
};

bool ReadTrack(Bytes in, std::size_t track, MidiContents& contents, std::string& error) {
  std::int64_t now = 0;
  std::uint32_t status = 0;
  std::map<std::pair<int, int>, std::vector<std::size_t>> sounding;  // by channel and key, oldest first
  std::vector<MidiNote> notes;
  while (in.at < in.end) {
    std::uint32_t delta = 0;
    if (!in.Variable(delta) || !in.Has(1)) return error = "track " + std::to_string(track) + " cut short", false;
    now += delta;
    if (static_cast<std::uint8_t>(in.data[in.at]) & 0x80) status = in.Byte();
    if (status == 0xFF) {
      if (!in.Has(1)) return error = "meta event cut short", false;
      const std::uint32_t type = in.Byte();
      std::uint32_t length = 0;
      if (!in.Variable(length) || !in.Has(length)) return error = "meta event cut short", false;
      const std::string data = in.data.substr(in.at, length);
      if (type == 0x51 && length == 3) {
        contents.tempos.push_back(static_cast<std::uint8_t>(data[0]) << 16 | static_cast<std::uint8_t>(data[1]) << 8 |
                                  static_cast<std::uint8_t>(data[2]));
      }
      if (type == 0x03) contents.track_names.push_back(data);
      in.at += length;
      if (type == 0x2F) break;
      continue;
    }
    if (status == 0xF0 || status == 0xF7) {
      std::uint32_t length = 0;
      if (!in.Variable(length) || !in.Has(length)) return error = "system exclusive cut short", false;
      in.at += length;
      continue;
    }
    const std::uint32_t kind = status & 0xF0;
    const int channel = static_cast<int>(status & 0x0F);
    const std::size_t data_bytes = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
    if (kind < 0x80 || !in.Has(data_bytes)) return error = "bad event in track " + std::to_string(track), false;
    const int key = static_cast<int>(in.Byte());
    const int velocity = data_bytes == 2 ? static_cast<int>(in.Byte()) : 0;
    if (kind == 0x90 && velocity > 0) {
      sounding[{channel, key}].push_back(notes.size());
      notes.push_back({now, 0, key, velocity, channel, track});
    } else if (kind == 0x80 || kind == 0x90) {
      std::vector<std::size_t>& open = sounding[{channel, key}];
      if (!open.empty()) {
        notes[open.front()].length = now - notes[open.front()].start;
        open.erase(open.begin());
      }
    }
  }
  std::stable_sort(notes.begin(), notes.end(), [](const MidiNote& a, const MidiNote& b) { return a.start < b.start; });
  contents.notes.insert(contents.notes.end(), notes.begin(), notes.end());
  return true;
}

}  // namespace

std::optional<MidiContents> ReadMidi(const std::string& bytes, std::string& error) {
  Bytes in{bytes, 0, bytes.size()};
  if (!in.Has(14) || bytes.compare(0, 4, "MThd") != 0) return error = "no MThd chunk", std::nullopt;
  in.at = 4;
  const std::uint32_t header_length = in.Word(4);
  if (header_length < 6 || !in.Has(header_length)) return error = "header chunk cut short", std::nullopt;
  MidiContents contents;
  contents.format = static_cast<int>(in.Word(2));
  const std::uint32_t tracks = in.Word(2);
  contents.ticks_per_quarter = static_cast<int>(in.Word(2));
  in.at = 8 + header_length;
  for (std::uint32_t t = 0; t < tracks; ++t) {
    if (!in.Has(8) || bytes.compare(in.at, 4, "MTrk") != 0) return error = "track chunk missing", std::nullopt;
    in.at += 4;
    const std::uint32_t length = in.Word(4);
    if (!in.Has(length)) return error = "track chunk cut short", std::nullopt;
    if (!ReadTrack(Bytes{bytes, in.at, in.at + length}, t, contents, error)) return std::nullopt;
    in.at += length;
  }
  return contents;
}

}  // namespace stavix::testing
