// Converting every tune of a collection in one pass, each into its own NW file.
//
// Tune X goes to FOLDER/X.nw with the bytes, or fails with the message, of
// `stavix FILE.abc FOLDER/X.nw X`: that is the first tune with the number. A
// later tune with the same number, as tunebooks joined from several files
// have, is converted from its own X: line into FOLDER/X-2.nw, X-3.nw … by
// its place among the tunes of that number. An X: line without a number makes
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

// What a converted tune did to its file.
enum class FileChange {
  kMade,       // a new file
  kReplaced,   // the file there held other bytes: the new file took its place in one step
  kUnchanged,  // the file there held the same bytes: left as it was
};

struct CollectionTune {
  std::optional<ReferenceNumber> number;  // as written; none for an X: line without a number
  std::uint64_t line = 0;                 // its X: line, counted from 1
  TuneOutcome outcome = TuneOutcome::kConverted;
  // 1 for the first tune with its number, 2 for the next one with it, …
  std::uint32_t ordinal = 1;
  std::uint64_t first_line = 0;  // for a repeated number: the X: line of the first tune with it
  FileChange change = FileChange::kMade;
  std::string file_name;  // for a tune converted: its file's name in the folder
  // Filled for a tune that failed, was skipped, or converted under a
  // repeated number: the title as the header
  // summary shows it, and stavix's message for the tune (or why it was
  // skipped), control characters shown as '?'.
  std::string title;
  std::string message;
};

struct CollectionSummary {
  unsigned converted = 0;
  unsigned failed = 0;
  unsigned skipped = 0;
  unsigned repeated = 0;  // of the converted: tunes whose number an earlier tune has
  unsigned replaced = 0;  // of the converted: files replaced, and files that kept their bytes
  unsigned unchanged = 0;
};

// Where a collection's files go, and what becomes of a file already there.
struct CollectionOutput {
  std::string_view folder;
  // Before each file's name: "jigs_" gives jigs_1.nw, jigs_1-2.nw, so that
  // the tunes of several ABC files share a folder.
  std::string_view prefix;
  // A file already there is replaced when the tune's bytes differ, else left
  // alone; without it the tune is skipped, as stavix never overwrites.
  bool replace = false;
};

struct CollectionEvents {
  // Every tune, in file order, on the thread that runs the collection, once
  // its file has its name or the tune has failed or was skipped.
  std::function<void(const CollectionTune&)> tune_done;
  // A file has its name and is whole, on whatever thread named it.
  std::function<void()> file_complete;
};

inline constexpr std::size_t kCollectionReadBlock = 256 * 1024;

// FOLDER/X.nw, or FOLDER/X-2.nw for the second tune numbered X (`ordinal`
// 2), and so on; on Windows a folder given as "out\" or "C:" is followed by
// the name at once.
std::string TuneFileName(std::string_view folder, ReferenceNumber number, std::uint32_t ordinal = 1,
                         std::string_view prefix = {});

// Converts every tune of the input, read from its start, on `workers`
// threads (0: one for each core) beside the thread that reads the
// collection's X: lines and reports the tunes. Each tune's file is written
// and named as stavix would write and name it, the files in groups that the
// file system stores with one sync (see OutputFile::CloseInGroup); what is
// held in memory does not grow with the collection. The input is read
// through ReadAt only.
CollectionSummary ConvertCollection(ByteSource& input, const CollectionOutput& output, FileSystem& files,
                                    const CollectionEvents& events, std::size_t read_block = kCollectionReadBlock,
                                    unsigned workers = 0);
// Into FOLDER/X.nw, never over a file there.
CollectionSummary ConvertCollection(ByteSource& input, std::string_view folder, FileSystem& files,
                                    const CollectionEvents& events, std::size_t read_block = kCollectionReadBlock,
                                    unsigned workers = 0);

// The number of tunes (X: lines) of the input, read through ReadAt.
std::size_t CountTunes(ByteSource& input, std::size_t read_block = kCollectionReadBlock);

}  // namespace stavix
