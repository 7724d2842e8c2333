// Whole files through the file layer, for the tools that read and write NW
// and SVG files: one-line reasons when they cannot.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/file_system.h"

namespace stavix {

// The file's bytes; false with "cannot open NAME: reason" or "cannot read NAME: reason".
bool ReadWholeFile(FileSystem& files, const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error);

// Creates the file, which must not exist yet, with the text in it; false with
// the reason, and nothing left under the name, when it cannot be made whole.
bool WriteNewFile(FileSystem& files, const std::string& path, std::string_view text, std::string& error);

}  // namespace stavix
