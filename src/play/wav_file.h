// The bytes of a WAVE file of 16-bit stereo sound.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace stavix {

// `samples` left and right in turn, `rate` frames a second.
std::string WavFileBytes(const std::vector<std::int16_t>& samples, std::uint32_t rate);

}  // namespace stavix
