// The text a collection run reports: a line for each tune that failed or was
// skipped, the summary at the end and the progress bar while it runs.
#pragma once

#include <cstddef>
#include <string>

#include "driver/collection.h"

namespace stavix {

// The report line of a tune that failed or was skipped, or that converted
// under a repeated number: "X:1 (line 20) "Again" saved as 1-2.nw: X:1 came
// first on line 2".
std::string DescribeTune(const CollectionTune& tune);
std::string DescribeSummary(const CollectionSummary& summary);
// "[#####-----] 12/40 tunes", `width` characters of bar.
std::string ProgressBar(std::size_t done, std::size_t total, std::size_t width = 30);

}  // namespace stavix
