#include "play/midi_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support/midi_reader.h"

namespace stavix {
namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) bytes += static_cast<char>(v);
  return bytes;
}

// The whole file of one voice of two notes, byte by byte.
TEST(MidiFile, BytesOfAVoiceOfTwoNotes) {
  Performance performance;
  performance.microseconds_per_quarter = 600000;
  PerformedVoice voice{"Fiddle", {}};
  voice.notes.push_back({0, 480, 60, 80});
  voice.notes.push_back({480, 200, 64, 96});
  performance.voices.push_back(voice);
  const std::string expected =
      Bytes({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0x01, 0xE0}) +            // format 1, 2 tracks, 480
      Bytes({'M', 'T', 'r', 'k', 0, 0, 0, 11, 0, 0xFF, 0x51, 3, 0x09, 0x27, 0xC0,  // tempo 600000
             0, 0xFF, 0x2F, 0}) +
      Bytes({'M', 'T',  'r',  'k', 0,    0,    0,    35, 0,  0xFF, 0x03, 6, 'F', 'i', 'd', 'd', 'l', 'e',  // name
             0,   0xC0, 0,                                                                                 // piano
             0,   0x90, 60,   80,  0x83, 0x60, 0x80, 60, 64,  // on, 480 ticks later off
             0,   0x90, 64,   96,  0x81, 0x48, 0x80, 64, 64,  // on at once, 200 ticks later off
             0,   0xFF, 0x2F, 0});
  EXPECT_EQ(MidiFileBytes(performance), expected);
}

// A key struck again where it ends is released first; voices take channels
// in order past the percussion channel.
TEST(MidiFile, ReleasesComeFirstAndVoicesHaveChannels) {
  Performance performance;
  for (int v = 0; v < 11; ++v) {
    PerformedVoice voice;
    voice.notes.push_back({0, 240, 60 + v, 80});
    voice.notes.push_back({240, 240, 60 + v, 80});
    performance.voices.push_back(voice);
  }
  std::string error;
  const std::optional<testing::MidiContents> contents = testing::ReadMidi(MidiFileBytes(performance), error);
  ASSERT_TRUE(contents) << error;
  EXPECT_EQ(contents->ticks_per_quarter, kTicksPerQuarter);
  ASSERT_EQ(contents->notes.size(), 22u);
  std::string channels;
  for (std::size_t k = 0; k < contents->notes.size(); k += 2) {
    const testing::MidiNote& first = contents->notes[k];
    const testing::MidiNote& again = contents->notes[k + 1];
    EXPECT_EQ(first.length, 240);
    EXPECT_EQ(again.start, 240);
    EXPECT_EQ(again.length, 240);
    channels += std::to_string(first.channel) + " ";
  }
  EXPECT_EQ(channels, "0 1 2 3 4 5 6 7 8 10 11 ");
}

}  // namespace
}  // namespace stavix
