#include "driver/command_line.h"

namespace stavix {

std::string WithDefaultExtension(std::string_view name, std::string_view extension) {
  std::string result(name);
  if (name.find('.') == std::string_view::npos) result += extension;
  return result;
}

}  // namespace stavix
