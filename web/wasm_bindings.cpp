// The page's entry points, called from JavaScript: bytes in as Uint8Array,
// plain objects out, every text the converter prints as bytes so that the
// page decodes them as the file they came from is encoded.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cmath>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "driver/collection_report.h"
#include "web/page_conversion.h"

namespace {

using emscripten::val;

std::span<const std::uint8_t> AsBytes(const std::string& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// A new Uint8Array holding a copy of the bytes.
val ByteArray(std::span<const std::uint8_t> bytes) {
  return val::global("Uint8Array").new_(emscripten::typed_memory_view(bytes.size(), bytes.data()));
}

val ByteArray(std::string_view text) {
  return ByteArray({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

val NumberOrNull(const std::optional<stavix::ReferenceNumber>& number) {
  return number ? val(static_cast<double>(*number)) : val::null();
}

val ListTunes(const std::string& abc) {
  val list = val::array();
  for (const stavix::web::TuneEntry& tune : stavix::web::ListTunes(AsBytes(abc))) {
    val entry = val::object();
    entry.set("line", static_cast<double>(tune.line));
    entry.set("number", NumberOrNull(tune.number));
    entry.set("title", ByteArray(tune.title));
    entry.set("meter", ByteArray(tune.meter));
    entry.set("key", ByteArray(tune.key));
    entry.set("rhythm", ByteArray(tune.rhythm));
    list.call<void>("push", entry);
  }
  return list;
}

// The next tunes of a lister in a few arrays rather than an object each, so
// that a collection of hundreds of thousands of tunes crosses into JavaScript
// at once: their X: lines, their numbers (NaN for none), and their titles,
// meters, keys and rhythms, each followed by a line feed (which no field holds).
val ListSomeTunes(stavix::web::TuneLister& lister, double most) {
  const std::vector<stavix::web::TuneEntry> tunes = lister.Next(static_cast<std::size_t>(most));
  std::vector<double> lines, numbers;
  std::string texts;
  for (const stavix::web::TuneEntry& tune : tunes) {
    lines.push_back(static_cast<double>(tune.line));
    numbers.push_back(tune.number ? static_cast<double>(*tune.number) : std::nan(""));
    for (const std::string* field : {&tune.title, &tune.meter, &tune.key, &tune.rhythm})
      texts.append(*field).append(1, '\n');
  }
  val part = val::object();
  part.set("lines", val::global("Float64Array").new_(emscripten::typed_memory_view(lines.size(), lines.data())));
  part.set("numbers", val::global("Float64Array").new_(emscripten::typed_memory_view(numbers.size(), numbers.data())));
  part.set("texts", ByteArray(texts));
  part.set("bytesRead", static_cast<double>(lister.BytesRead()));
  part.set("size", static_cast<double>(lister.Size()));
  part.set("done", lister.AtEnd());
  return part;
}

std::unique_ptr<stavix::web::TuneLister> NewTuneLister(const std::string& abc) {
  return std::make_unique<stavix::web::TuneLister>(std::vector<std::uint8_t>(abc.begin(), abc.end()));
}

val ConversionResult(const stavix::web::TuneConversion& run) {
  val result = val::object();
  result.set("status", run.status);
  result.set("console", ByteArray(run.console));
  result.set("message", ByteArray(run.message));
  result.set("nw", run.nw ? ByteArray(*run.nw) : val::null());
  return result;
}

val ConvertTune(const std::string& abc, const std::string& reference, const std::string& output_name) {
  return ConversionResult(stavix::web::ConvertTune(AsBytes(abc), reference, output_name));
}

// The tune whose X: line is that line, when its number is an earlier tune's too.
val ConvertTuneOnLine(const std::string& abc, double line, const std::string& output_name) {
  return ConversionResult(stavix::web::ConvertTuneOnLine(AsBytes(abc), static_cast<std::uint64_t>(line), output_name));
}

const char* OutcomeName(stavix::TuneOutcome outcome) {
  switch (outcome) {
    case stavix::TuneOutcome::kConverted:
      return "converted";
    case stavix::TuneOutcome::kFailed:
      return "failed";
    case stavix::TuneOutcome::kSkipped:
      return "skipped";
  }
  return "failed";
}

// Every tune's outcome, its NW file when it converted and, when it did not,
// the line stavix-all reports for it; then stavix-all's summary line.
val ConvertAllTunes(const std::string& abc) {
  const stavix::web::CollectionConversion all = stavix::web::ConvertAllTunes(AsBytes(abc));
  val tunes = val::array();
  for (const stavix::CollectionTune& tune : all.tunes) {
    val entry = val::object();
    entry.set("line", static_cast<double>(tune.line));
    entry.set("number", NumberOrNull(tune.number));
    entry.set("outcome", val(OutcomeName(tune.outcome)));
    if (tune.outcome == stavix::TuneOutcome::kConverted && tune.number) {
      entry.set("nw", ByteArray(all.nw.at(tune.line)));
      entry.set("ordinal", tune.ordinal);
      if (tune.ordinal > 1) entry.set("report", ByteArray(stavix::DescribeTune(tune)));
    } else {
      entry.set("report", ByteArray(stavix::DescribeTune(tune)));
    }
    tunes.call<void>("push", entry);
  }
  val result = val::object();
  result.set("tunes", tunes);
  result.set("summary", val(stavix::DescribeSummary(all.summary)));
  return result;
}

val ReadNwPage(const std::string& bytes) {
  const stavix::web::NwPage page = stavix::web::ReadNwPage(AsBytes(bytes));
  val result = val::object();
  result.set("error", val(page.error));
  val problems = val::array();
  for (const std::string& problem : page.problems) problems.call<void>("push", val(problem));
  result.set("problems", problems);
  result.set("dump", ByteArray(page.dump));
  result.set("svg", val(page.svg));
  result.set("drawingError", val(page.drawing_error));
  return result;
}

val Banner() { return ByteArray(stavix::web::Banner()); }

}  // namespace

EMSCRIPTEN_BINDINGS(stavix_page) {
  emscripten::function("listTunes", &ListTunes);
  emscripten::class_<stavix::web::TuneLister>("TuneLister")
      .constructor(&NewTuneLister)
      .function("next", &ListSomeTunes);
  emscripten::function("convertTune", &ConvertTune);
  emscripten::function("convertTuneOnLine", &ConvertTuneOnLine);
  emscripten::function("convertAllTunes", &ConvertAllTunes);
  emscripten::function("readNwPage", &ReadNwPage);
  emscripten::function("banner", &Banner);
}
