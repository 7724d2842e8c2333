// Every input that ever broke a run is replayed with the checks the fuzzer makes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "driver/memory_run.h"
#include "testing/run_checks.h"

namespace stavix {
namespace {

TEST(Regressions, EveryKeptInputRunsSoundly) {
  const std::filesystem::path folder = std::filesystem::path(STAVIX_SOURCE_DIR) / "tests" / "regress";
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.path().filename() == "README.md") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string abc = bytes.str();
    const MemoryRun run = RunInMemory(abc, FirstReferenceNumber(abc));
    EXPECT_EQ(RunProblem(run), "") << entry.path() << "\n" << run.console;
  }
}

}  // namespace
}  // namespace stavix
