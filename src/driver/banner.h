// The texts stavix prints before a conversion: its banner and its usage.
#pragma once

#include <string_view>

#include "system/console.h"

namespace stavix {

inline constexpr std::string_view kStavixVersion = "1.3";

void PrintBanner(Console& console);
void PrintUsage(Console& console);

}  // namespace stavix
