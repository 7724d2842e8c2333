// The conversion itself, in memory: one typical tune, and the search for the
// last tune of a large collection.
#include <benchmark/benchmark.h>

#include <string>

#include "driver/memory_run.h"

namespace {

constexpr const char* kTypicalTune =
    "X:1\n"
    "T:Rollicking Irishman, The\n"
    "% Nottingham Music Database\n"
    "S:Trad, arr Phil Rowe\n"
    "M:6/8\n"
    "K:D\n"
    "A|\"D\"dAF DFA|\"D\"ded \"A\"cBA|\"Em\"dcd \"A\"efg|\"D\"fdf \"A\"ecA|\n"
    "\"D\"dAF DFA|\"D\"ded \"A\"cBA|\"Em\"dcd \"A\"efg|\"D\"fdd d2::\n"
    "e|\"D\"fdf fga|\"A\"ecA ABc|\"Bm\"dcd \"E7\"Bcd|\"A\"cAA A3|\n"
    "\"G\"BGB Bcd|\"D\"AFD \"Bm\"DFA|\"Em\"dcd \"A7\"efg|\"D\"fdd d2:|\n";

void ConvertTypicalTune(benchmark::State& state) {
  for (auto _ : state) {
    // The "1" must match the X: number in the tune text, which selects the tune to convert.
    stavix::MemoryRun run = stavix::RunInMemory(kTypicalTune, "1");
    // Keeps the compiler from treating the output as unused.
    benchmark::DoNotOptimize(run.output.data());
  }
}
BENCHMARK(ConvertTypicalTune);

void FindLastOfManyTunes(benchmark::State& state) {
  std::string collection;
  const auto tunes = static_cast<int>(state.range(0));
  for (int x = 1; x <= tunes; ++x) {
    collection += kTypicalTune;
    // The first tune keeps X:1 too, so the search runs from the end to hit the copy just added;
    // for x = 12 its four characters "X:1\n" become "X:12\n".
    collection.replace(collection.rfind("X:1\n"), 4, "X:" + std::to_string(x) + "\n");
    // An empty line ends a tune's body.
    collection += "\n";
  }
  const std::string last = std::to_string(tunes);
  for (auto _ : state) {
    stavix::MemoryRun run = stavix::RunInMemory(collection, last);
    benchmark::DoNotOptimize(run.output.data());
  }
  // Counts the whole collection for each iteration, so the rate covers the tunes passed over as
  // well.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(collection.size()));
}
BENCHMARK(FindLastOfManyTunes)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
