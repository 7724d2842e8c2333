#include "system/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/fatal_error.h"
#include "system/input_copy.h"
#include "system/signal_guard.h"

namespace stavix {

namespace {

constexpr const char* kReadError = "Error reading from .ABC file.";

class FileSource final : public ByteSource {
 public:
  explicit FileSource(int fd) : fd_(fd) {}
  ~FileSource() override { ::close(fd_); }
  std::size_t Read(std::span<std::uint8_t> into) override {
    for (;;) {
      const ssize_t n = ::read(fd_, into.data(), into.size());
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) Failed(errno);
    }
  }
  bool SeekTo(std::uint64_t offset) override {
    return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
  }
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
    for (;;) {
      const ssize_t n = ::pread(fd_, into.data(), into.size(), static_cast<off_t>(offset));
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) Failed(errno);
    }
  }
  std::string Fault() const override {
    const std::lock_guard<std::mutex> lock(fault_lock_);
    return fault_;
  }

 private:
  int fd_;
  mutable std::mutex fault_lock_;  // readers on several threads may fail at once
  std::string fault_;

  [[noreturn]] void Failed(int error) {
    {
      const std::lock_guard<std::mutex> lock(fault_lock_);
      fault_ = std::strerror(error);
    }
    FatalExit(kReadError);
  }
};

void WriteAll(int fd, std::span<const std::uint8_t> bytes, int& error) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : ENOSPC;
      return;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
}

// A file of no name in $TMPDIR or /tmp, gone with its last descriptor; -1 with errno.
int OpenUnnamedTemporary() {
  const char* folder = std::getenv("TMPDIR");
  if (folder == nullptr || *folder == '\0') folder = "/tmp";
#ifdef O_TMPFILE
  const int unnamed = ::open(folder, O_RDWR | O_TMPFILE | O_CLOEXEC, 0600);
  if (unnamed >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return unnamed;
#endif
  std::string name = std::string(folder) + "/stavix-input-XXXXXX";
  int fd = -1;
  int error = 0;
  WithGuardedSignalsHeld([&] {
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    error = errno;
    if (fd >= 0) ::unlink(name.c_str());
  });
  errno = error;
  return fd;
}

// The unnamed temporary file an input is copied into.
class TemporaryCopy final : public CopyTarget {
 public:
  explicit TemporaryCopy(int fd) : fd_(fd) {}
  bool Append(std::span<const std::uint8_t> bytes, std::string& reason) override {
    int error = 0;
    WriteAll(fd_, bytes, error);
    if (error != 0) reason = std::strerror(error);
    return error == 0;
  }
  bool Room(std::uint64_t& total, std::uint64_t& free) override {
    struct statvfs info;
    if (::fstatvfs(fd_, &info) != 0 || info.f_frsize == 0) return false;
    total = std::uint64_t{info.f_blocks} * info.f_frsize;
    free = std::uint64_t{info.f_bavail} * info.f_frsize;
    return true;
  }

 private:
  int fd_;
};

// Copies a stream to its end into an unnamed temporary file and reads from
// there (see CopyInput for its bounds). A fault throws FatalError with its
// reason in `fault`.
std::unique_ptr<ByteSource> CopyIntoTemporary(FileSource& stream, FileFault& fault) {
  const int copy = OpenUnnamedTemporary();
  if (copy < 0) {
    fault.reason = std::string("cannot make a temporary copy of the input: ") + std::strerror(errno);
    FatalExit(kReadError);
  }
  auto source = std::make_unique<FileSource>(copy);
  TemporaryCopy target(copy);
  CopyInput(stream, target, fault);
  if (!source->SeekTo(0)) {
    fault.reason = std::strerror(errno);
    FatalExit(kReadError);
  }
  return source;
}

// Opens a file to read; a folder or an unreadable entry gives nullptr and the fault.
int OpenToRead(const std::string& path, FileFault& fault, bool& regular) {
  // "-" is standard input, read through a descriptor of its own that the source closes.
  const int fd = path == kStandardInputName ? ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
                                            : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    fault.reason = std::strerror(errno);
    return -1;
  }
  struct stat info;
  const bool known = ::fstat(fd, &info) == 0;
  if (!known || S_ISDIR(info.st_mode)) {
    fault.is_folder = known;
    fault.reason = std::strerror(known ? EISDIR : errno);
    ::close(fd);
    return -1;
  }
  regular = S_ISREG(info.st_mode);
  return fd;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether an unnamed file can be given a name: through /proc/self/fd, or
// (for a privileged run) straight from its descriptor.
bool UnnamedFilesCanBeNamed() {
  static const bool can = ::access("/proc/self/fd", X_OK) == 0 || ::geteuid() == 0;
  return can;
}

// Gives an unnamed file its name, never replacing an entry; 0 or the errno.
// It allocates nothing, so that it can run with the signals held.
int LinkUnnamed(int fd, const char* name) {
  int error = ENOENT;
#ifdef AT_EMPTY_PATH
  // Straight from the descriptor where the kernel lets this run do it.
  if (::linkat(fd, "", AT_FDCWD, name, AT_EMPTY_PATH) == 0) return 0;
  error = errno;
#endif
  if (error == ENOENT || error == EPERM) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, path, AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0) return 0;
    error = errno;
  }
  return error;
}

// Gives the file under a temporary name the output's name, never replacing
// an entry; a file system without hard links renames it instead. 0 or the
// errno; it allocates nothing.
int LinkTemporary(const char* temporary, const char* name) {
  if (::link(temporary, name) == 0) return 0;
  int error = errno;
#ifdef RENAME_NOREPLACE
  if (error == EPERM || error == EOPNOTSUPP || error == EMLINK) {
    if (::renameat2(AT_FDCWD, temporary, AT_FDCWD, name, RENAME_NOREPLACE) == 0) return 0;
    error = errno;
  }
#endif
  return error;
}

// What a link's errno means for the file, with the reason of a failure.
Naming NamingAfterLink(int error, std::string& reason) {
  if (error == 0) return Naming::kNamed;
  if (error == EEXIST) return Naming::kNameTaken;
  reason = std::strerror(error);
  return Naming::kNotStored;
}

// Names an unnamed file, and counts it for the guard's report in the same step.
Naming NameUnnamed(int fd, const std::string& name, std::string& reason) {
  int error = 0;
  WithGuardedSignalsHeld([&] {
    error = LinkUnnamed(fd, name.c_str());
    if (error == 0) CountNamedFile();
  });
  return NamingAfterLink(error, reason);
}

bool StoreForGood(int fd, std::string& reason) {
  if (::fsync(fd) == 0) return true;
  reason = std::strerror(errno);
  return false;
}

}  // namespace

// The descriptors the run's outputs may hold at once: what the limit on open
// files leaves beside those open when the first output is made, less a few
// for the system's own use. A create waits for one to be free, and an output
// gives its own back when its descriptor is closed, after its naming in a
// group too; so a run with few descriptors writes fewer files at once, never
// fails for want of one while the others are in flight.
class PosixFileSystem::OutputDescriptors {
 public:
  void Take() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!free_) free_ = Budget();
    given_back_.wait(lock, [&] { return *free_ > 0; });
    --*free_;
  }
  void GiveBack() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      ++*free_;
    }
    given_back_.notify_one();
  }

 private:
  static constexpr std::size_t kKeptForTheSystem = 2;

  std::mutex mutex_;
  std::condition_variable given_back_;
  std::optional<std::size_t> free_;

  static std::size_t Budget() {
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
    const std::size_t open = OpenDescriptors();
    const auto most = static_cast<std::size_t>(std::min<rlim_t>(limit.rlim_cur, SIZE_MAX));
    // At least one: when even that one cannot be opened, its create says why.
    return most > open + kKeptForTheSystem ? most - open - kKeptForTheSystem : 1;
  }

  // The descriptors open now: those /proc lists, less its own; without /proc
  // those below 1024 that answer.
  static std::size_t OpenDescriptors() {
    if (DIR* folder = ::opendir("/proc/self/fd")) {
      std::size_t entries = 0;
      while (const dirent* entry = ::readdir(folder)) entries += entry->d_name[0] != '.' ? 1 : 0;
      ::closedir(folder);
      return entries > 0 ? entries - 1 : 0;
    }
    std::size_t open = 0;
    for (int fd = 0; fd < 1024; ++fd) open += ::fcntl(fd, F_GETFD) != -1 ? 1 : 0;
    return open;
  }
};

// Files closed to be named later, named in groups by threads of their own:
// one sync of the file system stores a whole group, so that a collection of
// thousands of files costs a few syncs, not one each. Two threads, so that
// one names its group while the other waits for the disk.
class PosixFileSystem::NamingGroups {
 public:
  static constexpr int kNamingThreads = 2;

  explicit NamingGroups(OutputDescriptors& outputs) : descriptors_(outputs) {
    struct rlimit limit;
    const rlim_t descriptors = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : 1024;
    // Half the descriptors the run may open wait here at most, so that the
    // files being written and the input always have enough.
    capacity_ = static_cast<std::size_t>(std::clamp<rlim_t>(descriptors / 2, 8, 4096));
  }
  ~NamingGroups() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  // Takes over the descriptor of a complete, unnamed file.
  // A system that gives no thread for it gets the file named at once.
  void Add(int fd, const std::string& name, std::function<void(Naming)> named) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (threads_.empty() && !without_threads_) {
      try {
        for (int k = 0; k < kNamingThreads; ++k) threads_.emplace_back([this] { Run(); });
      } catch (const std::system_error&) {
        without_threads_ = threads_.empty();
      }
    }
    if (without_threads_) {
      lock.unlock();
      std::vector<Waiting> alone;
      alone.push_back({fd, name, std::move(named)});
      NameGroup(alone);
      return;
    }
    room_.wait(lock, [&] { return waiting_.size() + being_named_ < capacity_; });
    waiting_.push_back({fd, name, std::move(named)});
    ready_.notify_one();
  }

 private:
  struct Waiting {
    int fd;
    std::string name;
    std::function<void(Naming)> named;
  };

  OutputDescriptors& descriptors_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::condition_variable room_;
  std::vector<Waiting> waiting_;
  std::size_t being_named_ = 0;
  std::size_t capacity_ = 0;
  bool stopping_ = false;
  bool without_threads_ = false;
  std::vector<std::thread> threads_;

  void Run() {
    const FaultStack fault_stack;
    for (;;) {
      std::vector<Waiting> group;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [&] { return !waiting_.empty() || stopping_; });
        if (waiting_.empty()) return;
        group.swap(waiting_);
        being_named_ += group.size();
      }
      NameGroup(group);
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        being_named_ -= group.size();
      }
      room_.notify_all();
    }
  }

  void NameGroup(std::vector<Waiting>& group) {
    // One sync stores every file of the group; only when it reports a fault
    // is each file synced on its own, to tell the stored ones from the others.
    bool stored = false;
#ifdef __linux__
    stored = ::syncfs(group.front().fd) == 0;
#endif
    std::vector<int> link_errors(group.size(), -1);  // -1: not stored, not linked
    for (std::size_t k = 0; k < group.size(); ++k) {
      std::string reason;
      if (stored || StoreForGood(group[k].fd, reason)) link_errors[k] = 0;
    }
    // The whole group is named and counted in one step of the guard.
    WithGuardedSignalsHeld([&] {
      for (std::size_t k = 0; k < group.size(); ++k) {
        if (link_errors[k] != 0) continue;
        link_errors[k] = LinkUnnamed(group[k].fd, group[k].name.c_str());
        if (link_errors[k] == 0) CountNamedFile();
      }
    });
    for (std::size_t k = 0; k < group.size(); ++k) {
      std::string reason;
      const Naming naming = link_errors[k] < 0 ? Naming::kNotStored : NamingAfterLink(link_errors[k], reason);
      ::close(group[k].fd);
      descriptors_.GiveBack();
      group[k].named(naming);
    }
  }
};

namespace {

class PosixOutputFile final : public OutputFile {
 public:
  // `temporary` is the hidden name the file is written under, empty for an
  // unnamed file; `guard` its number with the signal guard.
  // A file `replacing` is renamed over an entry of its name.
  PosixOutputFile(int fd, std::string name, std::string temporary, int guard, PosixFileSystem::NamingGroups* groups,
                  PosixFileSystem::OutputDescriptors& descriptors, bool replacing = false)
      : replacing_(replacing),
        fd_(fd),
        name_(std::move(name)),
        temporary_(std::move(temporary)),
        guard_(guard),
        groups_(groups),
        descriptors_(descriptors) {}
  ~PosixOutputFile() override { CloseUnfinished(); }

  bool Write(std::span<const std::uint8_t> bytes) override {
    if (fd_ < 0) return Failed("the file was closed already");
    int error = 0;
    WriteAll(fd_, bytes, error);
    return error == 0 || Failed(std::strerror(error));
  }

  // A file that missed a write is never named.
  Naming Close() override {
    if (fd_ < 0) {
      Failed("the file was closed already");
      return Naming::kNotStored;
    }
    if (!fault_.empty() || !StoreForGood(fd_, fault_)) {
      CloseUnfinished();
      return Naming::kNotStored;
    }
    if (temporary_.empty()) {
      const Naming naming = NameUnnamed(fd_, name_, fault_);
      CloseDescriptor();
      return naming;
    }
    CloseDescriptor();
    // Linked, counted and the temporary name erased in one step of the guard
    // (after a rename there is nothing left to erase).
    int error = 0;
    WithGuardedSignalsHeld([&] {
      error = replacing_ ? (::rename(temporary_.c_str(), name_.c_str()) == 0 ? 0 : errno)
                         : LinkTemporary(temporary_.c_str(), name_.c_str());
      if (error == 0) CountNamedFile();
      ::unlink(temporary_.c_str());
      DisarmGuard(guard_);
    });
    temporary_.clear();
    return NamingAfterLink(error, fault_);
  }

  void CloseInGroup(std::function<void(Naming)> named) override {
    if (groups_ == nullptr || !temporary_.empty() || fd_ < 0 || !fault_.empty()) {
      OutputFile::CloseInGroup(std::move(named));
      return;
    }
    const int fd = fd_;
    fd_ = -1;
#ifdef SYNC_FILE_RANGE_WRITE
    // The disk starts on the file's bytes at once, so that the group's sync waits less.
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    groups_->Add(fd, name_, std::move(named));
  }

  void CloseUnfinished() override {
    CloseDescriptor();
    EraseTemporary();
  }

  std::string Fault() const override { return fault_; }

 private:
  bool replacing_;
  int fd_;
  std::string name_;
  std::string temporary_;
  int guard_;
  PosixFileSystem::NamingGroups* groups_;
  PosixFileSystem::OutputDescriptors& descriptors_;
  std::string fault_;  // the first failure

  bool Failed(std::string reason) {
    if (fault_.empty()) fault_ = std::move(reason);
    return false;
  }

  void CloseDescriptor() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    descriptors_.GiveBack();
  }

  void EraseTemporary() {
    if (temporary_.empty()) return;
    WithGuardedSignalsHeld([&] {
      ::unlink(temporary_.c_str());
      DisarmGuard(guard_);
    });
    temporary_.clear();
  }
};

// A hidden name in the output's folder, for this run and this output.
std::string TemporaryName(const std::string& folder) {
  static std::atomic<unsigned long> last{0};
  return folder + "/.stavix-" + std::to_string(::getpid()) + "-" + std::to_string(++last) + ".tmp";
}

}  // namespace

PosixFileSystem::PosixFileSystem()
    : descriptors_(std::make_unique<OutputDescriptors>()), groups_(std::make_unique<NamingGroups>(*descriptors_)) {}

PosixFileSystem::~PosixFileSystem() = default;

std::unique_ptr<ByteSource> PosixFileSystem::OpenForReading(const std::string& path, FileFault& fault) {
  bool regular = false;
  const int fd = OpenToRead(path, fault, regular);
  if (fd < 0) return nullptr;
  auto source = std::make_unique<FileSource>(fd);
  if (regular) return source;
  return CopyIntoTemporary(*source, fault);
}

std::unique_ptr<ByteSource> PosixFileSystem::OpenForReadingOnce(const std::string& path, FileFault& fault) {
  bool regular = false;
  const int fd = OpenToRead(path, fault, regular);
  if (fd < 0) return nullptr;
  return std::make_unique<FileSource>(fd);
}

bool PosixFileSystem::Exists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

bool PosixFileSystem::IsFolder(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

FileSystem::LookUpResult PosixFileSystem::LookUp(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) == 0) return {true, {}};
  if (errno == ENOENT) return {false, {}};
  return {false, std::strerror(errno)};
}

std::unique_ptr<OutputFile> PosixFileSystem::CreateNew(const std::string& path, FileFault& fault) {
  descriptors_->Take();
  std::unique_ptr<OutputFile> file = CreateWithDescriptor(path, fault);
  if (!file) descriptors_->GiveBack();
  return file;
}

std::unique_ptr<OutputFile> PosixFileSystem::CreateReplacing(const std::string& path, FileFault& fault) {
  descriptors_->Take();
  std::unique_ptr<OutputFile> file = CreateWithDescriptor(path, fault, true);
  if (!file) descriptors_->GiveBack();
  return file;
}

std::unique_ptr<OutputFile> PosixFileSystem::CreateWithDescriptor(const std::string& path, FileFault& fault,
                                                                  bool replacing) {
  const std::string folder = FolderOf(path);
#ifdef O_TMPFILE
  // An unnamed file can be linked to a new name only: one that replaces is written under a hidden name.
  if (UnnamedFilesCanBeNamed() && !replacing) {
    const int fd = ::open(folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
    if (fd >= 0) return std::make_unique<PosixOutputFile>(fd, path, "", -1, groups_.get(), *descriptors_);
    // Kernels without O_TMPFILE say EISDIR, file systems without it EOPNOTSUPP.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      fault.reason = std::strerror(errno);
      return nullptr;
    }
  }
#endif
  for (;;) {
    const std::string temporary = TemporaryName(folder);
    int fd = -1;
    int error = 0;
    int guard = -1;
    // Guarded before it is made, so that no fault on this thread between the
    // two leaves it behind.
    WithGuardedSignalsHeld([&] {
      guard = ArmGuard(temporary);
      if (guard < 0) {
        error = EMFILE;  // the guard holds as many files as it can
        return;
      }
      fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      error = errno;
      if (fd < 0) DisarmGuard(guard);
    });
    if (fd >= 0)
      return std::make_unique<PosixOutputFile>(fd, path, temporary, guard, nullptr, *descriptors_, replacing);
    if (error == EEXIST) continue;  // another run's, or a leftover of one
    fault.reason = std::strerror(error);
    return nullptr;
  }
}

void PosixFileSystem::Remove(const std::string&) {}

}  // namespace stavix
