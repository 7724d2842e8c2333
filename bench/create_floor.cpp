// The file-system floor of stavix-all: creates the files of a finished run
// again, the same number with the same names and sizes in a folder of the
// same file system, as fast as the file system allows, and does nothing else:
// no reading, no conversion, no sync. It tries the plain exclusive create and
// the unnamed file linked to its name, each with 1 to N threads (one run of
// each), and reports the best median of the three fastest. With --synced,
// each run ends with one sync of the file system, which stores all the
// files at once: less than storing each before it gets its name, as
// stavix-all does, so still a floor for it.
//
//   create_floor [--synced] REFERENCE_FOLDER TARGET_FOLDER [RUNS] [MOST_THREADS]
//
// REFERENCE_FOLDER holds the files to copy the names and sizes of (a run's
// OUTDIR); TARGET_FOLDER is made (its parent must exist) and emptied before
// every run, with a sync after the emptying, so that no run pays for the one
// before. The last line printed is the best median in seconds.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct FileToMake {
  std::string name;
  std::size_t size;
};

enum class Method { kExclusiveCreate, kUnnamedThenLinked };

const char* MethodName(Method method) {
  return method == Method::kExclusiveCreate ? "exclusive create" : "unnamed file, then linked";
}

void WriteAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n <= 0) {
      std::perror("write");
      std::exit(1);
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

void Make(const fs::path& folder, const FileToMake& file, Method method, const std::vector<char>& bytes) {
  const std::string path = (folder / file.name).string();
  if (method == Method::kExclusiveCreate) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      std::perror(path.c_str());
      std::exit(1);
    }
    WriteAll(fd, bytes.data(), file.size);
    ::close(fd);
    return;
  }
  const int fd = ::open(folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
  if (fd < 0) {
    std::perror("O_TMPFILE");
    std::exit(1);
  }
  WriteAll(fd, bytes.data(), file.size);
  if (::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) != 0) {
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      std::perror(path.c_str());
      std::exit(1);
    }
  }
  ::close(fd);
}

void SyncFileSystemOf(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::syncfs(fd);
    ::close(fd);
  }
}

void Empty(const fs::path& folder) {
  fs::remove_all(folder);
  fs::create_directory(folder);
  SyncFileSystemOf(folder);
}

bool synced = false;

double OneRun(const fs::path& folder, const std::vector<FileToMake>& files, Method method, unsigned threads,
              const std::vector<char>& bytes) {
  Empty(folder);
  std::atomic<std::size_t> next{0};
  const Clock::time_point start = Clock::now();
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      for (std::size_t k; (k = next++) < files.size();) Make(folder, files[k], method, bytes);
    });
  }
  for (std::thread& worker : workers) worker.join();
  if (synced) SyncFileSystemOf(folder);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--synced") {
    synced = true;
    --argc;
    ++argv;
  }
  if (argc < 3 || argc > 5) {
    std::fprintf(stderr, "usage: create_floor [--synced] REFERENCE_FOLDER TARGET_FOLDER [RUNS] [MOST_THREADS]\n");
    return 2;
  }
  const fs::path reference = argv[1];
  const fs::path target = argv[2];
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  const unsigned most_threads = argc > 4 ? static_cast<unsigned>(std::max(1, std::atoi(argv[4])))
                                         : std::max(1u, std::thread::hardware_concurrency());
  std::vector<FileToMake> files;
  std::size_t largest = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(reference)) {
    if (!entry.is_regular_file()) continue;
    files.push_back({entry.path().filename().string(), static_cast<std::size_t>(entry.file_size())});
    largest = std::max(largest, files.back().size);
  }
  const std::vector<char> bytes(largest, 'x');
  // One run of every way screens them; the three fastest get RUNS runs each.
  struct Way {
    Method method;
    unsigned threads;
    double time;
  };
  std::vector<Way> ways;
  for (const Method method : {Method::kExclusiveCreate, Method::kUnnamedThenLinked}) {
    for (unsigned threads = 1; threads <= most_threads; ++threads) {
      ways.push_back({method, threads, OneRun(target, files, method, threads, bytes)});
    }
  }
  std::sort(ways.begin(), ways.end(), [](const Way& a, const Way& b) { return a.time < b.time; });
  double best = 1e9;
  std::string best_way;
  for (std::size_t k = 0; k < std::min<std::size_t>(3, ways.size()); ++k) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) times.push_back(OneRun(target, files, ways[k].method, ways[k].threads, bytes));
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    if (median < best) {
      best = median;
      best_way = std::string(MethodName(ways[k].method)) + ", " + std::to_string(ways[k].threads) + " threads";
    }
  }
  fs::remove_all(target);
  std::printf("%zu files: best median %.3f s (%s)\n%.6f\n", files.size(), best, best_way.c_str(), best);
  return 0;
}
