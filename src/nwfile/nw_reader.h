// Reading NW files back into the page model, and a check of every structural
// rule a written file keeps.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/nw_page.h"

namespace stavix {

// Reads the file, or says in one line why it is no NW file. A file longer
// than the largest NW file is none, so a reader never needs more of a file
// than kLargestNwFile + 1 bytes to tell.
std::optional<NwFile> ReadNwFile(std::span<const std::uint8_t> bytes, std::string& error);

// Every rule the file breaks, one line each; empty for a sound file.
std::vector<std::string> CheckNwFile(std::span<const std::uint8_t> bytes);

}  // namespace stavix
