#include "play/wav_file.h"

namespace stavix {

namespace {

// A RIFF file of form WAVE: a "fmt " chunk that says how the sound is held,
// then the "data" chunk of the samples, every number little-endian.
constexpr char kRiff[] = "RIFF";
constexpr char kWave[] = "WAVE";
constexpr char kFormatChunk[] = "fmt ";
constexpr char kDataChunk[] = "data";
constexpr std::uint32_t kFormatChunkSize = 16;
constexpr std::uint16_t kPulseCodeModulation = 1;
constexpr std::uint16_t kChannels = 2;
constexpr std::uint16_t kBitsPerSample = 16;
constexpr std::uint16_t kBytesPerFrame = kChannels * kBitsPerSample / 8;
// What the RIFF size counts before the samples: "WAVE", the format chunk, the data chunk's header.
constexpr std::uint32_t kHeadersAfterRiffSize = 4 + 8 + kFormatChunkSize + 8;

void Put16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

}  // namespace

std::string WavFileBytes(const std::vector<std::int16_t>& samples, std::uint32_t rate) {
  const auto data_size = static_cast<std::uint32_t>(samples.size() * 2);
  std::string out;
  out.reserve(kHeadersAfterRiffSize + 8 + data_size);
  out += kRiff;
  Put32(out, kHeadersAfterRiffSize + data_size);
  out += kWave;
  out += kFormatChunk;
  Put32(out, kFormatChunkSize);
  Put16(out, kPulseCodeModulation);
  Put16(out, kChannels);
  Put32(out, rate);
  Put32(out, rate * kBytesPerFrame);
  Put16(out, kBytesPerFrame);
  Put16(out, kBitsPerSample);
  out += kDataChunk;
  Put32(out, data_size);
  for (const std::int16_t sample : samples) Put16(out, static_cast<std::uint16_t>(sample));
  return out;
}

}  // namespace stavix
