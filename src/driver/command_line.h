// The arguments of the command line: file names and the reference number.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "abc/tune_fields.h"
#include "system/file_system.h"

namespace stavix {

// What a program's command line asks for, its options read before its file
// names: --help and --version answer at once; an unknown option is an
// error of the command line (exit status 2), never a file name. "--" ends
// the options; "-" alone (standard input) and a number ("-1") are operands.
struct CommandLine {
  enum class Request { kRun, kHelp, kVersion, kUnknownOption };
  Request request = Request::kRun;
  std::vector<std::string> options;   // the known options given, in their order
  std::vector<std::string> operands;  // the other arguments, in their order
  std::string unknown;                // the first unknown option
};

CommandLine ReadCommandLine(std::span<const std::string> arguments, std::span<const std::string_view> known = {});

// The line --version prints: "nwdump (STAVIX) 1.3".
std::string VersionLine(std::string_view program);

// The line on standard error for an unknown option.
std::string UnknownOptionLine(std::string_view program, std::string_view option);

// The name an input is opened by: "-" (standard input) and a name that
// exists as given, but as a folder's, are taken as they are; any other gets
// the extension as WithDefaultExtension gives it ("tunes" beside a folder
// "tunes" is "tunes.abc").
std::string InputName(FileSystem& files, std::string_view name, std::string_view extension);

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
