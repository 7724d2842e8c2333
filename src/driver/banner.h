// The texts stavix prints before a conversion: its banner and its usage.
#pragma once

#include "system/console.h"

namespace stavix {

void PrintBanner(Console& console);
void PrintUsage(Console& console);

}  // namespace stavix
