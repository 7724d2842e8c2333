// The ABC files of a folder, for the programs that take a folder of them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace stavix {

// Whether the name (UTF-8) is that of a folder.
bool IsFolder(const std::string& path);

// The paths (UTF-8) of the folder's regular files whose names end in the
// extension, in any case, sorted by name; nothing, with the reason in the
// system's words, when the folder cannot be read.
std::optional<std::vector<std::string>> FilesWithExtension(const std::string& folder, const std::string& extension,
                                                           std::string& reason);

}  // namespace stavix
