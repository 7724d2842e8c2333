#include "driver/posix_file_system.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "core/fatal_error.h"

namespace stavix {

namespace {

volatile sig_atomic_t guard_armed = 0;
char guarded_path[PATH_MAX + 1];

extern "C" void EraseOutputAndExit(int) {
  if (guard_armed) ::unlink(guarded_path);
  ::_exit(1);
}

sigset_t GuardedSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

// Runs `action` with the guarded signals held back, so the guard never sees a half-made state.
template <typename F>
void WithSignalsBlocked(F action) {
  sigset_t set = GuardedSignals(), old;
  sigprocmask(SIG_BLOCK, &set, &old);
  action();
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

class FileSource final : public ByteSource {
 public:
  explicit FileSource(int fd) : fd_(fd) {}
  ~FileSource() override { ::close(fd_); }
  std::size_t Read(std::span<std::uint8_t> into) override {
    for (;;) {
      ssize_t n = ::read(fd_, into.data(), into.size());
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) FatalExit("Error reading from .ABC file.");
    }
  }
  bool SeekTo(std::uint64_t offset) override {
    return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
  }

 private:
  int fd_;
};

// Input that cannot be rewound (a pipe, a terminal) is read whole first.
class SlurpedSource final : public ByteSource {
 public:
  explicit SlurpedSource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)), memory_(bytes_) {}
  std::size_t Read(std::span<std::uint8_t> into) override { return memory_.Read(into); }
  bool SeekTo(std::uint64_t offset) override { return memory_.SeekTo(offset); }

 private:
  std::vector<std::uint8_t> bytes_;
  MemorySource memory_;
};

class PosixOutputFile final : public OutputFile {
 public:
  explicit PosixOutputFile(int fd) : fd_(fd) {}
  ~PosixOutputFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Write(std::span<const std::uint8_t> bytes) override {
    while (!bytes.empty()) {
      ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
  }
  bool SeekTo(std::uint64_t offset) override {
    return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
  }
  bool Close() override {
    int fd = fd_;
    fd_ = -1;
    return fd >= 0 && ::close(fd) == 0;
  }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<ByteSource> PosixFileSystem::OpenForReading(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info;
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
    ::close(fd);
    errno = error;
    return nullptr;
  }
  if (S_ISREG(info.st_mode)) return std::make_unique<FileSource>(fd);
  FileSource stream(fd);
  std::vector<std::uint8_t> bytes;
  std::uint8_t block[64 * 1024];
  while (std::size_t n = stream.Read(block)) bytes.insert(bytes.end(), block, block + n);
  return std::make_unique<SlurpedSource>(std::move(bytes));
}

bool PosixFileSystem::Exists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

std::unique_ptr<OutputFile> PosixFileSystem::CreateNew(const std::string& path, CreateResult& result) {
  int fd = -1;
  int error = 0;
  WithSignalsBlocked([&] {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    error = errno;
    if (fd >= 0 && path.size() <= PATH_MAX) {
      std::memcpy(guarded_path, path.c_str(), path.size() + 1);
      guard_armed = 1;
    }
  });
  if (fd < 0) {
    result = error == EEXIST ? CreateResult::kAlreadyExists : CreateResult::kFailed;
    return nullptr;
  }
  result = CreateResult::kCreated;
  return std::make_unique<PosixOutputFile>(fd);
}

void PosixFileSystem::Remove(const std::string& path) {
  WithSignalsBlocked([&] {
    ::unlink(path.c_str());
    guard_armed = 0;
  });
}

void InstallSignalGuard() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = EraseOutputAndExit;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &action, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

void ReleaseSignalGuard() {
  WithSignalsBlocked([] { guard_armed = 0; });
}

}  // namespace stavix
