// The NW file a tool is given: read whole, never more than one byte past the
// largest NW file, and read as a page, or the one line that says why not.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/nw_page.h"
#include "system/file_system.h"

namespace stavix {

// The file's bytes; nothing when it cannot be opened or read, with `failure`
// saying so ("cannot open NAME: reason", "cannot read NAME: reason").
std::optional<std::vector<std::uint8_t>> ReadNwFileBytes(FileSystem& files, const std::string& path,
                                                         std::string& failure);

// The file's page; nothing when it cannot be read or is no sound NW file,
// with `failure` saying why ("NAME: truncated NW file", ...).
std::optional<NwFile> ReadNwFileNamed(FileSystem& files, const std::string& path, std::string& failure);

}  // namespace stavix
