#include "driver/collection.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "abc/text_blocks.h"
#include "abc/tune_header.h"
#include "abc/tune_search.h"
#include "core/fatal_error.h"
#include "core/page_geometry.h"
#include "driver/driver.h"
#include "scan/scan_state.h"
#include "system/console.h"
#include "system/signal_guard.h"
#include "system/whole_files.h"

namespace stavix {

namespace {

// A worker reads one tune at a time: a small block holds most of one.
constexpr std::size_t kTuneReadBlock = 4 * 1024;
constexpr std::size_t kBatchTunes = 64;
// Batches in flight at most, from the oldest one not yet reported: enough to
// keep every worker busy while a group of files waits for its sync.
constexpr std::size_t kBatchesInFlight = 128;
constexpr unsigned kMostWorkers = 64;
// The numbers most files use are looked up by index, the others in a map.
constexpr ReferenceNumber kNumbersByIndex = 65536;

enum class LineStart { kOther, kNumberedTune, kUnnumberedTune };

// Reads the next line and tells whether it starts a tune, and its number; the
// lines of a text block start none.
LineStart ReadTuneStart(AbcReader& reader, bool& in_text_block, ReferenceNumber& number, std::string* error = nullptr) {
  std::string_view line = ReadLine(reader);
  if (ReadAsText(line, in_text_block)) return LineStart::kOther;
  try {
    const std::optional<ReferenceNumber> read = ReadXLineNumber(line);
    if (!read) return LineStart::kOther;
    number = *read;
    return LineStart::kNumberedTune;
  } catch (const FatalError& fault) {
    if (error) *error = fault.message;
    return LineStart::kUnnumberedTune;
  }
}

struct TuneBatch;

// One tune of the collection, from the moment its X: line is read to its report.
struct TuneJob {
  enum class Task {
    kConvert,  // into its own file
    kReport,   // failed or skipped already: only its title is to be read
  };
  Task task = Task::kConvert;
  CollectionTune tune;
  std::uint64_t resume = 0;                  // just after its X: line
  std::optional<std::uint64_t> search_from;  // the X: line without a number its search stops at
  bool title_wanted = false;                 // failed when its file was named: the reporter reads the title
  TuneBatch* batch = nullptr;
};

// Tunes go to the workers in batches, so that a collection of many small
// tunes costs few handovers between the threads.
struct TuneBatch {
  std::vector<TuneJob> jobs;
  std::atomic<std::size_t> unfinished{0};  // jobs not yet done, their files named
};

// What a worker keeps from tune to tune.
struct Worker {
  explicit Worker(ByteSource& input) : source(input), reader(source, kTuneReadBlock) {}
  SharedSourceReader source;
  AbcReader reader;
  std::vector<std::uint8_t> tune_bytes;
};

// The title of the tune whose header starts at `offset`, as the console shows it.
std::string TitleAt(AbcReader& reader, std::uint64_t offset) {
  RewindTo(reader, offset);
  TuneHeader header;
  std::vector<WordsLine> words;
  ReadTuneHeader(header, words, reader);
  return ConsoleSafe(header.title.view());
}

// Keeps a tune's NW bytes until its file is complete, then writes them with two
// writes, the 22 header bytes and the rest: a collection's thousands of files
// cost a few system calls each. A failed header write gives the message the
// header's own write gives. The file is then closed to be named in a group.
class BufferedTuneFile final : public OutputFile {
 public:
  BufferedTuneFile(OutputFile& file, std::vector<std::uint8_t>& bytes, std::function<void(Naming)> named)
      : file_(file), bytes_(bytes), named_(std::move(named)) {
    bytes_.clear();
  }
  bool Write(std::span<const std::uint8_t> data) override {
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    return true;
  }
  void CloseUnfinished() override { file_.CloseUnfinished(); }
  // kNamed once the file is handed over to be named; what became of it comes later.
  Naming Close() override {
    const std::span<const std::uint8_t> bytes(bytes_);
    const std::size_t header = std::min(kRecordSize, bytes.size());
    if (!file_.Write(bytes.first(header))) {
      file_.CloseUnfinished();
      FatalExit("Error writing to .NW file.");
    }
    if (!file_.Write(bytes.subspan(header))) {
      file_.CloseUnfinished();
      return Naming::kNotStored;
    }
    file_.CloseInGroup(std::move(named_));
    return Naming::kNamed;
  }

 private:
  OutputFile& file_;
  std::vector<std::uint8_t>& bytes_;
  std::function<void(Naming)> named_;
};

// Keeps a tune's NW bytes in memory, for a file that is compared before it is replaced.
class HeldTuneFile final : public OutputFile {
 public:
  explicit HeldTuneFile(std::vector<std::uint8_t>& bytes) : bytes_(bytes) { bytes_.clear(); }
  bool Write(std::span<const std::uint8_t> data) override {
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    return true;
  }
  Naming Close() override { return Naming::kNamed; }
  void CloseUnfinished() override {}

 private:
  std::vector<std::uint8_t>& bytes_;
};

// The tunes in flight: the reading thread adds them in file order, the
// workers convert them, and the reading thread reports them in file order.
class TunePipeline {
 public:
  // A system that gives fewer threads than asked gets its tunes converted on
  // those it gives, or else on the reading thread.
  TunePipeline(ByteSource& input, const CollectionOutput& output, FileSystem& files, const CollectionEvents& events,
               unsigned workers)
      : input_(input),
        folder_(output.folder),
        prefix_(output.prefix),
        replace_(output.replace),
        files_(files),
        events_(events) {
    try {
      for (unsigned k = 0; k < workers; ++k) threads_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      // No more threads: the ones made do the work.
    }
  }
  // Waits for every worker and for every file still being named.
  ~TunePipeline() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& thread : threads_) thread.join();
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return being_named_ == 0; });
  }

  // Adds a tune; a full batch goes to the workers, after the oldest ones are
  // reported while too many are in flight.
  void Add(TuneJob job, const std::function<void(TuneJob&)>& report) {
    if (!open_) open_ = std::make_unique<TuneBatch>();
    open_->jobs.push_back(std::move(job));
    if (open_->jobs.size() == kBatchTunes) Send(report);
  }

  // Sends the batch being filled, and reports every tune.
  void ReportAll(const std::function<void(TuneJob&)>& report) {
    if (open_) Send(report);
    ReportDone(report, 0);
  }

 private:
  ByteSource& input_;
  std::string folder_;
  std::string prefix_;
  bool replace_;
  FileSystem& files_;
  const CollectionEvents& events_;
  std::vector<std::thread> threads_;
  std::optional<Worker> own_worker_;  // the reading thread's, when there are no workers
  std::unique_ptr<TuneBatch> open_;   // being filled by the reading thread

  std::mutex mutex_;
  std::condition_variable work_;     // a batch to convert, or the end
  std::condition_variable changed_;  // a batch done, or a file named
  std::deque<std::unique_ptr<TuneBatch>> batches_;
  std::size_t started_ = 0;      // batches_ from the front that a worker has taken
  std::size_t being_named_ = 0;  // files handed over and not yet named
  bool stopping_ = false;

  void Send(const std::function<void(TuneJob&)>& report) {
    ReportDone(report, kBatchesInFlight - 1);
    std::unique_ptr<TuneBatch> batch = std::move(open_);
    TuneBatch& sent = *batch;
    // One for each job, and one that the sender holds until every job has started.
    sent.unfinished = sent.jobs.size() + 1;
    for (TuneJob& job : sent.jobs) job.batch = &sent;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      batches_.push_back(std::move(batch));
      if (!threads_.empty()) {
        work_.notify_one();
        return;
      }
      ++started_;
    }
    if (!own_worker_) own_worker_.emplace(input_);
    Convert(sent, *own_worker_);
  }

  // Reports every finished batch at the front, in order, and waits for the
  // oldest until no more than `in_flight` are left.
  void ReportDone(const std::function<void(TuneJob&)>& report, std::size_t in_flight) {
    for (;;) {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return batches_.size() <= in_flight || batches_.front()->unfinished == 0; });
      if (batches_.empty() || batches_.front()->unfinished != 0) return;
      std::unique_ptr<TuneBatch> batch = std::move(batches_.front());
      batches_.pop_front();
      --started_;
      lock.unlock();
      for (TuneJob& job : batch->jobs) report(job);
    }
  }

  void Work() {
    const FaultStack fault_stack;
    Worker worker(input_);
    for (;;) {
      TuneBatch* batch = nullptr;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        work_.wait(lock, [&] { return stopping_ || started_ < batches_.size(); });
        if (started_ == batches_.size()) return;
        batch = batches_[started_++].get();
      }
      Convert(*batch, worker);
    }
  }

  void Convert(TuneBatch& batch, Worker& worker) {
    for (TuneJob& job : batch.jobs) {
      if (Run(job, worker)) Finished(batch);
    }
    Finished(batch);  // every job has started
  }

  void Finished(TuneBatch& batch) {
    if (batch.unfinished.fetch_sub(1) != 1) return;
    { const std::lock_guard<std::mutex> lock(mutex_); }
    changed_.notify_all();
  }

  // True when the job is done; false when its file is being named.
  bool Run(TuneJob& job, Worker& worker) {
    try {
      if (job.task == TuneJob::Task::kConvert && Convert(job, worker)) return false;
    } catch (const std::bad_alloc&) {
      job.tune.outcome = TuneOutcome::kFailed;
      job.tune.message = "Out of memory.";
    }
    try {
      job.tune.title = TitleAt(worker.reader, job.resume);
    } catch (const FatalError&) {
      // Its header cannot be read again: the report goes without the title.
    } catch (const std::bad_alloc&) {
    }
    return true;
  }

  // Converts the tune into its own file, as `stavix FILE.abc FOLDER/X.nw X`
  // would. True when the file is handed over to be named; false when the
  // tune failed or was skipped.
  bool Convert(TuneJob& job, Worker& worker) {
    const ReferenceNumber number = job.tune.number.value_or(0);
    const std::string path = TuneFileName(folder_, number, job.tune.ordinal, prefix_);
    job.tune.file_name = TuneFileName("", number, job.tune.ordinal, prefix_);
    if (replace_ && files_.Exists(path)) {
      ConvertOver(job, worker, path);
      return false;
    }
    std::optional<FatalError> failure;
    bool handed_over = false;
    try {
      // Without stavix's existence test first: a file of that name is found
      // when the tune has failed, or when its file is named, so that
      // thousands of files cost no look-up each in the folder.
      std::unique_ptr<OutputFile> output = CreateOutputFile(files_, path);
      ConversionState state;
      state.header.reference_number = number;
      const TuneStart start = RewindForTune(job, worker);
      BufferedTuneFile buffered(*output, worker.tune_bytes,
                                [this, &job, path](Naming naming) { Named(job, path, naming); });
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        ++being_named_;
      }
      failure = WriteTuneFile(state, worker.reader, start, buffered, files_, path).failure;
      handed_over = !failure;
      if (!handed_over) NoLongerNamed();
    } catch (const FatalError& error) {
      failure = error;
    }
    if (handed_over) return true;
    // Skipped, as the existence test before stavix's conversion skips it.
    if (!failure->output_exists && files_.Exists(path)) failure = OutputAlreadyFound(path);
    job.tune.outcome = failure->output_exists ? TuneOutcome::kSkipped : TuneOutcome::kFailed;
    job.tune.message = ConsoleSafe(failure->message);
    return false;
  }

  // Stands the worker's reader where the tune's conversion starts.
  static TuneStart RewindForTune(const TuneJob& job, Worker& worker) {
    if (job.search_from) {
      // The tune search of this number stops at that line: let it.
      RewindTo(worker.reader, *job.search_from);
      return TuneStart::kSearch;
    }
    RewindTo(worker.reader, job.resume);
    return TuneStart::kAfterXLine;
  }

  // Converts the tune whose file is there already into memory, and replaces
  // the file when its bytes differ; a tune that fails leaves it as it was.
  void ConvertOver(TuneJob& job, Worker& worker, const std::string& path) {
    const auto failed = [&](const std::string& message) {
      job.tune.outcome = TuneOutcome::kFailed;
      job.tune.message = ConsoleSafe(message);
    };
    HeldTuneFile held(worker.tune_bytes);
    ConversionState state;
    state.header.reference_number = job.tune.number.value_or(0);
    const TuneStart start = RewindForTune(job, worker);
    // No name for the held file: a failure has no file of its own to erase.
    const TuneFileRun run = WriteTuneFile(state, worker.reader, start, held, files_, std::string());
    if (run.failure) return failed(run.failure->message);
    const std::vector<std::uint8_t>& bytes = worker.tune_bytes;
    std::vector<std::uint8_t> old;
    std::string reason;
    if (ReadWholeFile(files_, path, bytes.size() + 1, old, reason) == WholeRead::kRead && old == bytes) {
      job.tune.change = FileChange::kUnchanged;
      return;
    }
    FileFault fault;
    std::unique_ptr<OutputFile> output;
    try {
      output = files_.CreateReplacing(path, fault);
    } catch (const std::bad_alloc&) {
      return failed("Out of memory.");
    }
    if (!output) return failed(CannotCreate(path, fault.reason).message);
    if (!output->Write(bytes)) {
      output->CloseUnfinished();
      return failed("Error writing to file!");
    }
    if (output->Close() != Naming::kNamed) return failed("Error writing to file!");
    job.tune.change = FileChange::kReplaced;
    if (events_.file_complete) events_.file_complete();
  }

  // What became of a converted tune's file, on whatever thread named it.
  void Named(TuneJob& job, const std::string& path, Naming naming) {
    if (naming == Naming::kNamed && events_.file_complete) events_.file_complete();
    if (naming == Naming::kNamed && job.tune.ordinal > 1) job.title_wanted = true;  // its report names it
    if (naming != Naming::kNamed) {
      files_.Remove(path);
      job.tune.outcome = naming == Naming::kNameTaken ? TuneOutcome::kSkipped : TuneOutcome::kFailed;
      job.tune.message =
          naming == Naming::kNameTaken ? ConsoleSafe(OutputAlreadyFound(path).message) : "Error writing to file!";
      job.title_wanted = true;
    }
    Finished(*job.batch);
    NoLongerNamed();
  }

  void NoLongerNamed() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      --being_named_;
    }
    changed_.notify_all();
  }
};

}  // namespace

std::string TuneFileName(std::string_view folder, ReferenceNumber number, std::uint32_t ordinal, std::string_view prefix) {
#ifdef _WIN32
  constexpr std::string_view kSeparators = "/\\:";  // "C:" alone is the drive's current folder
#else
  constexpr std::string_view kSeparators = "/";
#endif
  std::string name(folder);
  if (!name.empty() && kSeparators.find(name.back()) == std::string_view::npos) name += '/';
  name += prefix;
  name += std::to_string(number);
  if (ordinal > 1) name += "-" + std::to_string(ordinal);
  name += ".nw";
  return name;
}

CollectionSummary ConvertCollection(ByteSource& input, std::string_view folder, FileSystem& files,
                                    const CollectionEvents& events, std::size_t read_block, unsigned workers) {
  CollectionOutput output;
  output.folder = folder;
  return ConvertCollection(input, output, files, events, read_block, workers);
}

CollectionSummary ConvertCollection(ByteSource& input, const CollectionOutput& output, FileSystem& files,
                                    const CollectionEvents& events, std::size_t read_block, unsigned workers) {
  if (workers == 0) workers = std::clamp(std::thread::hardware_concurrency(), 1u, kMostWorkers);
  SharedSourceReader scan_source(input);
  AbcReader reader(scan_source, read_block);
  SharedSourceReader title_source(input);
  AbcReader title_reader(title_source, kTuneReadBlock);
  CollectionSummary summary;
  const auto report = [&](TuneJob& job) {
    if (job.title_wanted) {
      try {
        job.tune.title = TitleAt(title_reader, job.resume);
      } catch (const FatalError&) {
        // Its header cannot be read again: the report goes without the title.
      } catch (const std::bad_alloc&) {
      }
    }
    switch (job.tune.outcome) {
      case TuneOutcome::kConverted:
        ++summary.converted;
        if (job.tune.ordinal > 1) ++summary.repeated;
        if (job.tune.change == FileChange::kReplaced) ++summary.replaced;
        if (job.tune.change == FileChange::kUnchanged) ++summary.unchanged;
        break;
      case TuneOutcome::kFailed:
        ++summary.failed;
        break;
      case TuneOutcome::kSkipped:
        ++summary.skipped;
        break;
    }
    if (events.tune_done) events.tune_done(job.tune);
  };

  TunePipeline pipeline(input, output, files, events, workers);
  std::vector<std::uint64_t> first_line(kNumbersByIndex, 0);      // by number: line of its first X: line, 0 before it
  std::map<ReferenceNumber, std::uint32_t> tunes_of;              // by repeated number: the tunes with it so far
  std::map<ReferenceNumber, std::uint64_t> first_line_of_others;  // the same for the other numbers
  std::optional<std::uint64_t> unnumbered_start;                  // offset of the first X: line without a number
  std::uint64_t line_number = 0;
  ReferenceNumber number = 0;
  std::string error;
  bool in_text_block = false;
  while (!AtEndOfInput(reader)) {
    const std::uint64_t start = InputOffset(reader);
    ++line_number;
    const LineStart line_start = ReadTuneStart(reader, in_text_block, number, &error);
    if (line_start == LineStart::kOther) continue;
    TuneJob job;
    job.resume = InputOffset(reader);
    job.tune.line = line_number;
    if (line_start == LineStart::kUnnumberedTune) {
      if (!unnumbered_start) unnumbered_start = start;
      job.task = TuneJob::Task::kReport;
      job.tune.outcome = TuneOutcome::kFailed;
      job.tune.message = error;
    } else {
      std::uint64_t& first = number >= 0 && number < kNumbersByIndex ? first_line[static_cast<std::size_t>(number)]
                                                                     : first_line_of_others[number];
      job.tune.number = number;
      if (CanFindATune(number) && first != 0) {
        // A repeated number: this tune, from its own X: line, into a file of its own.
        std::uint32_t& tunes = tunes_of.try_emplace(number, 1).first->second;
        job.tune.ordinal = ++tunes;
        job.tune.first_line = first;
      } else if (first != 0) {
        job.task = TuneJob::Task::kReport;
        job.tune.outcome = TuneOutcome::kSkipped;
        job.tune.message = "X:" + std::to_string(number) + " came first on line " + std::to_string(first);
      } else if (!CanFindATune(number)) {
        // A number below 0 finds no tune when stavix is asked for it.
        first = line_number;
        job.task = TuneJob::Task::kReport;
        job.tune.outcome = TuneOutcome::kFailed;
        job.tune.message = NoTuneFound(number);
      } else {
        first = line_number;
        job.search_from = unnumbered_start;
      }
    }
    pipeline.Add(std::move(job), report);
  }
  pipeline.ReportAll(report);
  return summary;
}

std::size_t CountTunes(ByteSource& input, std::size_t read_block) {
  SharedSourceReader source(input);
  AbcReader reader(source, read_block);
  std::size_t count = 0;
  ReferenceNumber number = 0;
  bool in_text_block = false;
  while (!AtEndOfInput(reader)) count += ReadTuneStart(reader, in_text_block, number) != LineStart::kOther ? 1 : 0;
  return count;
}

}  // namespace stavix
