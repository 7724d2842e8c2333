#include "driver/command_line.h"

#include "core/text_utilities.h"

namespace stavix {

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
  return !name.empty() && kFolderEnds.find(name.back()) == std::string_view::npos;
}

std::optional<ReferenceNumber> ReadReferenceArgument(std::string_view argument) { return ReadWideWholeNumber(argument); }

}  // namespace stavix
