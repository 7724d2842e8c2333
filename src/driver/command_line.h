// The file names of the command line.
#pragma once

#include <string>
#include <string_view>

namespace stavix {

// The name as typed, with the extension appended when it holds no '.' anywhere
// (folder names included).
std::string WithDefaultExtension(std::string_view name, std::string_view extension);

}  // namespace stavix
