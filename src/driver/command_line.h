// The arguments of the command line: file names and the reference number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace stavix {

// The name as typed, with the extension appended when it holds no '.' anywhere
// (folder names included).
std::string WithDefaultExtension(std::string_view name, std::string_view extension);

// The reference number of the third argument (its low 16 bits), or nothing
// when the argument is not a whole number.
std::optional<std::uint16_t> ReadReferenceArgument(std::string_view argument);

}  // namespace stavix
