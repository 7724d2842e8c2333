// The arguments of the command line: file names and the reference number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "abc/tune_fields.h"

namespace stavix {

// The name as typed, with the extension appended when it holds no '.' anywhere
// (folder names included).
std::string WithDefaultExtension(std::string_view name, std::string_view extension);

// Whether the name ends in a file's name, not in a folder's separator (or
// is empty): "dir/" names no file, and would get the hidden "dir/.nw".
bool NamesAFile(std::string_view name);

// The reference number of the third argument, or nothing when the argument
// is not a whole number of 64 bits.
std::optional<ReferenceNumber> ReadReferenceArgument(std::string_view argument);

}  // namespace stavix
