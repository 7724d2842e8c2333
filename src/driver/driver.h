// The converter program: banner, command line, files, the conversion and its exits.
#pragma once

#include <span>
#include <string>

#include "driver/console.h"
#include "driver/file_system.h"

namespace stavix {

// Runs the program for the arguments after the program name; returns the exit status.
int RunStavix(std::span<const std::string> arguments, FileSystem& files, Console& console);

}  // namespace stavix
