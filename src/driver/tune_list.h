// The tunes an ABC file holds, one line each, for stavix-list and
// `stavix-all --list`: what a user needs to pick the number to convert.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "abc/tune_fields.h"
#include "core/byte_source.h"
#include "system/console.h"
#include "system/file_system.h"

namespace stavix {

struct ListedTune {
  std::optional<ReferenceNumber> number;  // as written; none for an X: line without a number
  std::uint64_t line = 0;              // its X: line, counted from 1
  // The T:, M:, K: and R: fields as the conversion reads them (the first
  // title; the short fields cut as the converter cuts them). A header the
  // converter stops on lists with what was read before the stop.
  std::string title;
  std::string meter;
  std::string key;
  std::string rhythm;
};

// Reads the input from its start and hands on every X: line with its
// header, in file order; the lines of text blocks start no tune. The number
// of tunes is returned.
std::size_t ListTunes(ByteSource& input, const std::function<void(const ListedTune&)>& each);

// "X:12<tab>The Kesh<tab>M:6/8<tab>K:G<tab>R:jig<tab>line 40": fields apart by
// tabs, so that a script can cut them; the texts with control characters and
// tabs shown as '?'.
std::string DescribeListedTune(const ListedTune& tune);
// "40 tunes."
std::string DescribeTuneCount(std::size_t tunes);

// Lists the tunes of every ABC file the names give (folders give their
// *.abc files), a line each on the console, each line after its file's name
// and a tab when there are several files, then the count. A file that cannot
// be read gets one line on `errors` and the run goes on; 1 when there was
// one, else 0.
int RunTuneList(const std::vector<std::string>& names, FileSystem& files, Console& console,
                const std::function<void(const std::string&)>& errors);

}  // namespace stavix
