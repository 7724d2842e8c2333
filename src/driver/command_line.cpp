/*
 * Sorts a program's arguments into one request, known options and operands, and settles the file
 * names and the number that operands stand for. ReadCommandLine comes first, as the other readers
 * expect single operands. Of these functions only InputName asks the file system.
 */
#include "driver/command_line.h"

#include <algorithm>

#include "core/text_utilities.h"
#include "driver/banner.h"

namespace stavix {

namespace {

bool LooksLikeOption(std::string_view argument) {
  // A lone "-" fails the size test and "-1" reads as a number, so both stay operands. "--" passes
  // here and is told apart by the caller.
  return argument.size() > 1 && argument.front() == '-' && !ReadWideWholeNumber(argument);
}

}  // namespace

CommandLine ReadCommandLine(std::span<const std::string> arguments, std::span<const std::string_view> known) {
  CommandLine line;
  bool options_ended = false;
  for (const std::string& argument : arguments) {
    // Once "--" has been seen this branch takes every argument, so a later "--help" or second "--"
    // is an operand.
    if (options_ended || !LooksLikeOption(argument)) {
      line.operands.push_back(argument);
    } else if (argument == "--") {
      options_ended = true;
    } else if (argument == "--help" || argument == "-h") {
      // The request changes only while it is still kRun, so the first of --help and --version
      // wins.
      if (line.request == CommandLine::Request::kRun) line.request = CommandLine::Request::kHelp;
    } else if (argument == "--version") {
      if (line.request == CommandLine::Request::kRun) line.request = CommandLine::Request::kVersion;
    } else if (std::find(known.begin(), known.end(), argument) != known.end()) {
      line.options.push_back(argument);
    } else if (line.unknown.empty()) {
      line.unknown = argument;
    }
  }
  // An unknown option is an error even beside --help.
  if (!line.unknown.empty()) line.request = CommandLine::Request::kUnknownOption;
  return line;
}

std::string VersionLine(std::string_view program) {
  return std::string(program) + " (STAVIX) " + std::string(kStavixVersion) + "\n";
}

std::string UnknownOptionLine(std::string_view program, std::string_view option) {
  const std::string name(program);
  return name + ": unknown option " + std::string(option) + " (" + name + " --help shows the usage)\n";
}

std::string InputName(FileSystem& files, std::string_view name, std::string_view extension) {
  const std::string as_given(name);
  // The name of standard input is compared first, so the file system is not asked about it.
  if (as_given == kStandardInputName || (files.Exists(as_given) && !files.IsFolder(as_given))) return as_given;
  return WithDefaultExtension(name, extension);
}

std::string WithDefaultExtension(std::string_view name, std::string_view extension) {
  std::string result(name);
  if (name.find('.') == std::string_view::npos) result += extension;
  return result;
}

bool NamesAFile(std::string_view name) {
#ifdef _WIN32
  // "C:" alone is the drive's current folder.
  constexpr std::string_view kFolderEnds = "/\\:";
#else
  constexpr std::string_view kFolderEnds = "/";
#endif
  // The empty test has to stand first, because back() on an empty view is undefined.
  return !name.empty() && kFolderEnds.find(name.back()) == std::string_view::npos;
}

std::optional<ReferenceNumber> ReadReferenceArgument(std::string_view argument) {
  return ReadWideWholeNumber(argument);
}

}  // namespace stavix
