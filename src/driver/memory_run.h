// A whole run of the converter in memory: ABC bytes and a reference argument
// in; console text, exit status and the NW bytes out, as the stavix program
// would print and write them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace stavix {

struct MemoryRun {
  int status = 0;
  std::string console;
  bool output_left = false;  // whether the run left an output file
  std::vector<std::uint8_t> output;
  std::string failure;  // the message of a failed run, as its last console line ends
  std::string errors;   // what the run printed on standard error
};

// Runs `stavix tune.abc tune.nw <reference>` with the ABC file holding `abc`.
MemoryRun RunInMemory(std::string_view abc, std::string_view reference);

}  // namespace stavix
