/*
 * Opens, creates and erases files through POSIX calls; an open descriptor belongs to an object
 * that closes it in its destructor. Error texts are taken before any further system call, because
 * that call may overwrite errno, and reach the caller through a FileFault or the object's Fault().
 * Closing a created output does not disarm its signal guard: that takes Remove or the guard's
 * release.
 */
#include "driver/posix_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "core/fatal_error.h"
#include "driver/signal_guard.h"
#include "driver/slurped_source.h"

namespace stavix {

namespace {

class FileSource final : public ByteSource {
 public:
  explicit FileSource(int fd) : fd_(fd) {}
  ~FileSource() override { ::close(fd_); }
  std::size_t Read(std::span<std::uint8_t> into) override {
    for (;;) {
      ssize_t n = ::read(fd_, into.data(), into.size());
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) {
        // Stored first, because FatalExit leaves by throwing and callers ask Fault() afterwards.
        fault_ = std::strerror(errno);
        FatalExit("Error reading from .ABC file.");
      }
    }
  }
  bool SeekTo(std::uint64_t offset) override {
    return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
  }
  std::string Fault() const override { return fault_; }

 private:
  int fd_;
  std::string fault_;
};

class PosixOutputFile final : public OutputFile {
 public:
  explicit PosixOutputFile(int fd) : fd_(fd) {}
  ~PosixOutputFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Write(std::span<const std::uint8_t> bytes) override {
    // One write may take only part of the span: if it takes 4 of 10 bytes, the next turn offers
    // the other 6.
    while (!bytes.empty()) {
      ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        fault_ = n < 0 ? std::strerror(errno) : "nothing could be written";
        return false;
      }
      bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
  }
  bool SeekTo(std::uint64_t offset) override {
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset)) return true;
    fault_ = std::strerror(errno);
    return false;
  }
  bool Close() override {
    int fd = fd_;
    // Forgotten before the close, even one that fails, so that the destructor cannot close a
    // number the system may have given to another file by then.
    fd_ = -1;
    if (fd >= 0 && ::close(fd) == 0) return true;
    fault_ = fd >= 0 ? std::strerror(errno) : "the file was closed already";
    return false;
  }
  std::string Fault() const override { return fault_; }

 private:
  int fd_;
  std::string fault_;
};

}  // namespace

std::unique_ptr<ByteSource> PosixFileSystem::OpenForReading(const std::string& path, FileFault& fault) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    fault.reason = std::strerror(errno);
    return nullptr;
  }
  struct stat info;
  const bool known = ::fstat(fd, &info) == 0;
  if (!known || S_ISDIR(info.st_mode)) {
    fault.is_folder = known;
    fault.reason = std::strerror(known ? EISDIR : errno);
    ::close(fd);
    return nullptr;
  }
  if (S_ISREG(info.st_mode)) return std::make_unique<FileSource>(fd);
  // A pipe or device may be unable to seek, so it goes through ReadWholeStream; `stream` closes
  // the descriptor on return.
  FileSource stream(fd);
  return ReadWholeStream(stream, fault);
}

bool PosixFileSystem::Exists(const std::string& path) {
  struct stat info;
  // lstat does not follow links, so a dangling link counts as existing, just as O_EXCL refuses it
  // in CreateNew.
  return ::lstat(path.c_str(), &info) == 0;
}

std::unique_ptr<OutputFile> PosixFileSystem::CreateNew(const std::string& path, FileFault& fault) {
  int fd = -1;
  int error = 0;
  WithGuardedSignalsHeld([&] {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    error = errno;
    if (fd >= 0) ArmGuard(path);
  });
  if (fd < 0) {
    fault.already_exists = error == EEXIST;
    fault.reason = std::strerror(error);
    return nullptr;
  }
  return std::make_unique<PosixOutputFile>(fd);
}

void PosixFileSystem::Remove(const std::string& path) {
  WithGuardedSignalsHeld([&] {
    ::unlink(path.c_str());
    DisarmGuard();
  });
}

}  // namespace stavix
