// Preloaded into a stavix run by the fault tests: makes an entry appear
// between the existence test and the create, or while the output is written.
// When lstat is asked about the path in STAVIX_RACE_ENTRY, it first makes
// that entry (a symbolic link to STAVIX_RACE_LINK_TO when that is set, else a
// file holding STAVIX_RACE_CONTENT), then answers that there is no such
// entry, and appends "hid <path>" to the file named by STAVIX_RACE_LOG. With
// STAVIX_RACE_AT=naming, lstat is left alone and the entry appears instead
// when the finished output is about to get that name (link, linkat or
// renameat2), logged as "made <path>". Every other call is passed on.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

using LstatFunction = int (*)(const char*, struct stat*);

void WriteAll(int fd, const char* text) {
  std::size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t n = ::write(fd, text, left);
    if (n <= 0) return;
    text += n;
    left -= static_cast<std::size_t>(n);
  }
}

void MakeEntry(const char* path) {
  if (const char* target = std::getenv("STAVIX_RACE_LINK_TO")) {
    ::symlink(target, path);
    return;
  }
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const char* content = std::getenv("STAVIX_RACE_CONTENT");
  WriteAll(fd, content != nullptr ? content : "");
  ::close(fd);
}

void Log(const char* what, const char* path) {
  const char* log = std::getenv("STAVIX_RACE_LOG");
  if (log == nullptr) return;
  const int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  WriteAll(fd, what);
  WriteAll(fd, path);
  WriteAll(fd, "\n");
  ::close(fd);
}

bool RaceAtNaming() {
  const char* at = std::getenv("STAVIX_RACE_AT");
  return at != nullptr && std::strcmp(at, "naming") == 0;
}

// Makes the entry when the output is about to get the name `path`.
void BeforeNaming(const char* path) {
  const char* entry = std::getenv("STAVIX_RACE_ENTRY");
  if (!RaceAtNaming() || entry == nullptr || std::strcmp(path, entry) != 0) return;
  MakeEntry(path);
  Log("made ", path);
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int link(const char* from, const char* to) {
  BeforeNaming(to);
  static const auto next = Next<int (*)(const char*, const char*)>("link");
  return next(from, to);
}

extern "C" int linkat(int from_folder, const char* from, int to_folder, const char* to, int flags) {
  BeforeNaming(to);
  static const auto next = Next<int (*)(int, const char*, int, const char*, int)>("linkat");
  return next(from_folder, from, to_folder, to, flags);
}

extern "C" int renameat2(int from_folder, const char* from, int to_folder, const char* to, unsigned flags) {
  BeforeNaming(to);
  static const auto next = Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  return next(from_folder, from, to_folder, to, flags);
}

extern "C" int lstat(const char* path, struct stat* info) {
  const char* entry = std::getenv("STAVIX_RACE_ENTRY");
  if (!RaceAtNaming() && entry != nullptr && std::strcmp(path, entry) == 0) {
    MakeEntry(path);
    Log("hid ", path);
    errno = ENOENT;
    return -1;
  }
  static const auto next = Next<LstatFunction>("lstat");
  if (next == nullptr) {
    errno = ENOSYS;
    return -1;
  }
  return next(path, info);
}
