// Converting every tune of a collection in one pass, each into its own NW file.
//
// Tune X goes to FOLDER/X.nw with the bytes, or fails with the message, of
// `stavix FILE.abc FOLDER/X.nw X`: the first tune with a number wins, a later
// one with the same number is skipped, an X: line without a number makes
// every tune whose number first appears after it fail as the tune search does,
// and a tune whose number finds none (past 65535, below 0) fails as stavix
// fails for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "abc/abc_input.h"
#include "abc/tune_fields.h"
#include "system/file_system.h"

namespace stavix {

enum class TuneOutcome { kConverted, kFailed, kSkipped };

struct CollectionTune {
  std::optional<ReferenceNumber> number;  // as written; none for an X: line without a number
  std::uint64_t line = 0;                 // its X: line, counted from 1
  TuneOutcome outcome = TuneOutcome::kConverted;
  // Filled for a tune that failed or was skipped: the title as the header
  // summary shows it, and stavix's message for the tune (or why it was
  // skipped), control characters shown as '?'.
  std::string title;
  std::string message;
};

struct CollectionSummary {
  unsigned converted = 0;
  unsigned failed = 0;
  unsigned skipped = 0;
};

struct CollectionEvents {
  // Every tune, in file order, on the thread that runs the collection, once
  // its file has its name or the tune has failed or was skipped.
  std::function<void(const CollectionTune&)> tune_done;
  // A file has its name and is whole, on whatever thread named it.
  std::function<void()> file_complete;
};

inline constexpr std::size_t kCollectionReadBlock = 256 * 1024;

// FOLDER/X.nw; on Windows a folder given as "out\" or "C:" is followed by X.nw at once.
std::string TuneFileName(std::string_view folder, ReferenceNumber number);

// Converts every tune of the input, read from its start, on `workers`
// threads (0: one for each core) beside the thread that reads the
// collection's X: lines and reports the tunes. Each tune's file is written
// and named as stavix would write and name it, the files in groups that the
// file system stores with one sync (see OutputFile::CloseInGroup); what is
// held in memory does not grow with the collection. The input is read
// through ReadAt only.
CollectionSummary ConvertCollection(ByteSource& input, std::string_view folder, FileSystem& files,
                                    const CollectionEvents& events, std::size_t read_block = kCollectionReadBlock,
                                    unsigned workers = 0);

// The number of tunes (X: lines) of the input, read through ReadAt.
std::size_t CountTunes(ByteSource& input, std::size_t read_block = kCollectionReadBlock);

}  // namespace stavix
