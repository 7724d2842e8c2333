// nw2midi's work on the largest tune of the corpus (the Blaydon Hinny set of
// the songs, 174 KB of page): the page read, played and written as a MIDI
// file, beside the conversion that writes that page.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "driver/memory_run.h"
#include "nwfile/nw_reader.h"
#include "play/midi_file.h"
#include "play/performance.h"

namespace {

std::string LargestTune() {
  std::ifstream in(STAVIX_SONGS_DIR "/0beron+ccas-tunebook+data_abc_Blaydon Hinny (Blaydon Races) Set.abc",
                   std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void ConvertLargestTune(benchmark::State& state) {
  const std::string abc = LargestTune();
  for (auto _ : state) {
    stavix::MemoryRun run = stavix::RunInMemory(abc, "1");
    benchmark::DoNotOptimize(run.output.data());
  }
}
BENCHMARK(ConvertLargestTune)->Unit(benchmark::kMillisecond);

void PlayLargestTune(benchmark::State& state) {
  const stavix::MemoryRun run = stavix::RunInMemory(LargestTune(), "1");
  if (run.output.empty()) {
    state.SkipWithError("the largest tune did not convert");
    return;
  }
  for (auto _ : state) {
    std::string error;
    const std::optional<stavix::NwFile> page = stavix::ReadNwFile(run.output, error);
    const std::string midi = stavix::MidiFileBytes(stavix::PerformPage(*page));
    benchmark::DoNotOptimize(midi.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(run.output.size()));
}
BENCHMARK(PlayLargestTune)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
