/*
 * Checks the WAV bytes for a few known samples and, where FluidSynth is built in, that a rendered
 * tune has the right length and is not silent. The second test goes the whole way from ABC through
 * the page and the performance to sound.
 */
#include "play/wav_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifdef STAVIX_HAVE_FLUIDSYNTH
#include <filesystem>

#include "play/audio_render.h"
#include "support/conversion.h"
#endif

namespace stavix {
namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) bytes += static_cast<char>(v);
  return bytes;
}

TEST(WavFile, BytesOfTwoFrames) {
  // Four samples are two stereo frames, 8 bytes of data, and the RIFF size is 36 + 8 = 44. The
  // samples include both ends of the 16-bit range: -32768 is stored as 0x00, 0x80.
  const std::string expected =
      Bytes({'R', 'I', 'F', 'F', 44, 0, 0, 0, 'W', 'A', 'V', 'E'}) +
      Bytes({'f',  'm',  't', ' ', 16, 0, 0,  0, 1, 0, 2, 0, 0x44, 0xAC, 0, 0,  // PCM, stereo, 44100
             0x10, 0xB1, 2,   0,   4,  0, 16, 0}) +                             // 176400 bytes a second
      Bytes({'d', 'a', 't', 'a', 8, 0, 0, 0, 1, 0, 0xFF, 0xFF, 0x00, 0x80, 0xFF, 0x7F});
  EXPECT_EQ(WavFileBytes({1, -1, -32768, 32767}, 44100), expected);
}

#ifdef STAVIX_HAVE_FLUIDSYNTH
// The sound lasts as long as the music, and the tail after it, and is heard.
TEST(AudioRender, TheMusicIsHeardForItsLength) {
  // Rendering needs an installed SoundFont, so a machine without one skips the test instead of
  // failing it.
  bool any_soundfont = false;
  for (const char* path : kSoundFonts) any_soundfont = any_soundfont || std::filesystem::exists(path);
  if (!any_soundfont) GTEST_SKIP() << "no SoundFont installed (Debian: timgm6mb-soundfont)";
  // Four quarters at 120: two seconds.
  const std::string wav = RenderWav(PerformPage(testing::ConvertToFile("L:1/4\nQ:1/4=120\nK:C", "CDEF|")));
  constexpr std::size_t kHeader = 44;
  ASSERT_GT(wav.size(), kHeader);
  const std::size_t frames = (wav.size() - kHeader) / 4;
  // Two seconds of music and a tail of 1.5 seconds: 88200 + 66150 = 154350 frames of 4 bytes each.
  EXPECT_EQ(frames, static_cast<std::size_t>(2 * 44100 + 1.5 * 44100));
  int loudest = 0;
  for (std::size_t k = kHeader; k + 1 < wav.size(); k += 2) {
    // The bytes go through unsigned types first, since a negative char would spread its sign over
    // the high byte. The final cast brings the sample's own sign back.
    const auto sample =
        static_cast<std::int16_t>(static_cast<std::uint8_t>(wav[k]) | static_cast<std::uint8_t>(wav[k + 1]) << 8);
    loudest = std::max(loudest, sample < 0 ? -sample : static_cast<int>(sample));
  }
  EXPECT_GT(loudest, 1000);
}
#endif

}  // namespace
}  // namespace stavix
