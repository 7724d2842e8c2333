// Whole files through the file layer, for the tools that read an NW file and
// write a picture of it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "system/file_system.h"

namespace stavix {

enum class WholeRead { kRead, kNotOpened, kNotRead };

// Reads the whole file into `bytes`, but never more than its first `most`
// bytes: a huge file or an endless device costs no more memory than that.
// For a failure `reason` says why, in the system's words.
WholeRead ReadWholeFile(FileSystem& files, const std::string& path, std::size_t most, std::vector<std::uint8_t>& bytes,
                        std::string& reason);

// Creates the file, which must not exist yet, and writes the text into it; a
// file that cannot be written completely is erased again. For a failure
// `error` holds the tool's one-line message.
bool WriteNewFile(FileSystem& files, const std::string& path, std::string_view text, std::string& error);

}  // namespace stavix
