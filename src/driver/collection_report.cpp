#include "driver/collection_report.h"

#include <algorithm>

namespace stavix {

std::string DescribeTune(const CollectionTune& tune) {
  std::string text = "X:" + (tune.number ? std::to_string(*tune.number) : std::string("?"));
  text += " (line " + std::to_string(tune.line) + ")";
  if (!tune.title.empty()) text += " \"" + tune.title + "\"";
  text += tune.outcome == TuneOutcome::kSkipped ? " skipped: " : " failed: ";
  text += tune.message;
  return text;
}

std::string DescribeSummary(const CollectionSummary& summary) {
  const unsigned tunes = summary.converted + summary.failed + summary.skipped;
  return std::to_string(tunes) + (tunes == 1 ? " tune: " : " tunes: ") + std::to_string(summary.converted) +
         " converted, " + std::to_string(summary.failed) + " failed, " + std::to_string(summary.skipped) + " skipped.";
}

std::string ProgressBar(std::size_t done, std::size_t total, std::size_t width) {
  const std::size_t filled = total == 0 ? width : std::min(done, total) * width / total;
  std::string bar = "[";
  bar.append(filled, '#');
  bar.append(width - filled, '-');
  bar += "] " + std::to_string(done) + "/" + std::to_string(total) + " tunes";
  return bar;
}

}  // namespace stavix
