// libFuzzer entry: the input bytes are the ABC file; the tune converted is the
// one of the first X: line (or 1). Any broken invariant aborts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "testing/run_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view abc(reinterpret_cast<const char*>(data), size);
  const stavix::MemoryRun run = stavix::RunInMemory(abc, stavix::FirstReferenceNumber(abc));
  const std::string problem = stavix::RunProblem(run);
  if (!problem.empty()) {
    std::fprintf(stderr, "broken run: %s\n--- console ---\n%s\n", problem.c_str(), run.console.c_str());
    std::abort();
  }
  return 0;
}
