/*
 * Turns the records of a collection run into text: one tune's report line, the closing summary and
 * the progress bar. The functions keep no state, print nothing and add no line break, so the
 * caller decides where the text goes.
 */
#include "driver/collection_report.h"

#include <algorithm>

namespace stavix {

std::string DescribeTune(const CollectionTune& tune) {
  std::string text = "X:" + (tune.number ? std::to_string(*tune.number) : std::string("?"));
  text += " (line " + std::to_string(tune.line) + ")";
  if (!tune.title.empty()) text += " \"" + tune.title + "\"";
  if (tune.outcome == TuneOutcome::kConverted) {
    // A converted tune with no file name recorded is given the name made from an empty prefix, its
    // number (0 when it has none) and its ordinal.
    const std::string name =
        tune.file_name.empty() ? TuneFileName("", tune.number.value_or(0), tune.ordinal) : tune.file_name;
    return text + " saved as " + name + ": X:" + std::to_string(tune.number.value_or(0)) + " came first on line " +
           std::to_string(tune.first_line);
  }
  text += tune.outcome == TuneOutcome::kSkipped ? " skipped: " : " failed: ";
  text += tune.message;
  return text;
}

std::string DescribeSummary(const CollectionSummary& summary) {
  // Only these three counts make the total; repeated, replaced and unchanged are told in sentences
  // of their own.
  const unsigned tunes = summary.converted + summary.failed + summary.skipped;
  std::string text = std::to_string(tunes) + (tunes == 1 ? " tune: " : " tunes: ") + std::to_string(summary.converted) +
                     " converted, " + std::to_string(summary.failed) + " failed, " + std::to_string(summary.skipped) +
                     " skipped.";
  if (summary.repeated == 1) text += " 1 tune repeats an earlier X: number: its file is named X-2.nw.";
  if (summary.repeated > 1) {
    text += " " + std::to_string(summary.repeated) +
            " tunes repeat an earlier X: number: their files are named X-2.nw, X-3.nw and so on.";
  }
  if (summary.replaced + summary.unchanged > 0) {
    text += " " + std::to_string(summary.replaced) + (summary.replaced == 1 ? " file" : " files") + " replaced, " +
            std::to_string(summary.unchanged) + " left as they were (the same bytes).";
  }
  return text;
}

std::string ProgressBar(std::size_t done, std::size_t total, std::size_t width) {
  // The division rounds down: 12 of 40 at width 30 gives 360 / 40 = 9 marks. Without the min, a
  // done beyond total would make width - filled wrap around. A total of 0 gives a full bar and
  // avoids dividing by zero.
  const std::size_t filled = total == 0 ? width : std::min(done, total) * width / total;
  std::string bar = "[";
  bar.append(filled, '#');
  bar.append(width - filled, '-');
  bar += "] " + std::to_string(done) + "/" + std::to_string(total) + " tunes";
  return bar;
}

}  // namespace stavix
