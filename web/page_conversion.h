// What the browser page does, in plain C++ over the converter's library: the
// tunes of an ABC file, one tune converted exactly as the stavix program
// converts it, every tune at once, and an NW file read back and drawn.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "abc/abc_input.h"
#include "abc/tune_fields.h"
#include "core/byte_source.h"
#include "driver/collection.h"

namespace stavix::web {

struct TuneEntry {
  std::uint64_t line = 0;              // its X: line, counted from 1
  std::optional<ReferenceNumber> number; // as written; none for an X: line without a number
  std::string title;                   // as the program's header summary shows it
  std::string meter;                   // the M:, K: and R: fields as written
  std::string key;
  std::string rhythm;
};

// Every X: line of the ABC text with the header that follows it, in file order.
std::vector<TuneEntry> ListTunes(std::span<const std::uint8_t> abc);

// The same list a part at a time, so that the page can show how far it has
// come and stop when asked: one read of the text in all, in file order.
class TuneLister {
 public:
  explicit TuneLister(std::vector<std::uint8_t> abc);
  TuneLister(const TuneLister&) = delete;
  TuneLister& operator=(const TuneLister&) = delete;

  // The next tunes, at most `most` of them; fewer only at the end of the text.
  std::vector<TuneEntry> Next(std::size_t most);
  bool AtEnd();
  std::uint64_t BytesRead();  // of the text, for the progress shown
  std::uint64_t Size() const { return abc_.size(); }

 private:
  std::vector<std::uint8_t> abc_;
  MemorySource source_;
  AbcReader reader_;
  std::uint64_t line_number_ = 0;
  bool in_text_block_ = false;
};

struct TuneConversion {
  int status = 0;
  std::string console;                          // what the program prints after its banner
  std::string message;                          // for a failure: its one-line message
  std::optional<std::vector<std::uint8_t>> nw;  // the file the run leaves, if any
};

// Runs `stavix -- tune.abc <output_name> <reference>` with the ABC file holding `abc`.
TuneConversion ConvertTune(std::span<const std::uint8_t> abc, const std::string& reference,
                           const std::string& output_name);

// Converts the tune whose X: line is line `line` from that line on, as
// stavix-all converts a tune whose number an earlier tune has: the console
// text is that of stavix after its search, the steps of the tune and the end.
TuneConversion ConvertTuneOnLine(std::span<const std::uint8_t> abc, std::uint64_t line, const std::string& output_name);

struct CollectionConversion {
  CollectionSummary summary;
  std::vector<CollectionTune> tunes;                      // every tune, in file order
  std::map<std::uint64_t, std::vector<std::uint8_t>> nw;  // by the line of its X: line, for each converted tune
};

// Converts every tune as stavix-all does.
CollectionConversion ConvertAllTunes(std::span<const std::uint8_t> abc);

struct NwPage {
  std::string error;                  // why the bytes are no NW file; empty when they are one
  std::vector<std::string> problems;  // what `nwdump --check` reports, empty for a sound file
  std::string dump;                   // what `nwdump` prints
  std::string svg;                    // what `nw2svg` draws
  std::string drawing_error;          // why `nw2svg` draws nothing for a file it reads, as it says it
};

NwPage ReadNwPage(std::span<const std::uint8_t> bytes);

// The lines the program prints before anything else.
std::string Banner();

}  // namespace stavix::web
