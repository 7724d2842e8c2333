/*
 * Keeps files as byte vectors in a map and folders as a set of paths, both guarded by one mutex. A
 * new file's writer appends straight into its map entry, while a replacing writer gathers its
 * bytes apart and stores them through a callback at the close. Failures are reported in the words
 * a POSIX system would use.
 */
#include "system/memory_file_system.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace stavix {

namespace {

class MemoryOutputFile final : public OutputFile {
 public:
  explicit MemoryOutputFile(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  bool Write(std::span<const std::uint8_t> data) override {
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    return true;
  }
  Naming Close() override { return Naming::kNamed; }

 private:
  // Refers to the vector inside the map. Adding other files does not move it, but the entry must
  // stay in the map as long as this writer is used.
  std::vector<std::uint8_t>& bytes_;
};

// Holds the bytes until the close, which puts them in the file's place.
class ReplacingMemoryFile final : public OutputFile {
 public:
  explicit ReplacingMemoryFile(std::function<void(std::vector<std::uint8_t>)> store) : store_(std::move(store)) {}
  bool Write(std::span<const std::uint8_t> data) override {
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    return true;
  }
  Naming Close() override {
    store_(std::move(bytes_));
    return Naming::kNamed;
  }
  // The store is not called, so the gathered bytes are dropped and an earlier file of that name
  // keeps its content.
  void CloseUnfinished() override {}

 private:
  std::function<void(std::vector<std::uint8_t>)> store_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace

std::unique_ptr<OutputFile> MemoryFileSystem::CreateReplacing(const std::string& path, FileFault& fault) {
  {
    // Held for the folder check only; the callback below takes the mutex again when the file is
    // closed.
    const std::lock_guard<std::mutex> lock(mutex_);
    if (directories_.count(path) > 0) {
      fault.reason = "Is a directory";
      return nullptr;
    }
  }
  return std::make_unique<ReplacingMemoryFile>([this, path](std::vector<std::uint8_t> bytes) {
    const std::lock_guard<std::mutex> lock(mutex_);
    files_[path] = std::move(bytes);
  });
}

void MemoryFileSystem::AddFile(const std::string& path, std::string_view content) {
  const std::lock_guard<std::mutex> lock(mutex_);
  files_[path].assign(content.begin(), content.end());
}

const std::vector<std::uint8_t>& MemoryFileSystem::FileBytes(const std::string& path) const {
  // Static, so that the reference returned for a missing file outlives the call.
  static const std::vector<std::uint8_t> kNone;
  const std::lock_guard<std::mutex> lock(mutex_);
  auto it = files_.find(path);
  return it == files_.end() ? kNone : it->second;
}

std::unique_ptr<ByteSource> MemoryFileSystem::OpenForReading(const std::string& path, FileFault& fault) {
  const std::lock_guard<std::mutex> lock(mutex_);
  auto it = files_.find(path);
  if (it == files_.end()) {
    fault.is_folder = directories_.count(path) > 0;
    fault.reason = fault.is_folder ? "Is a directory" : "No such file or directory";
    return nullptr;
  }
  return std::make_unique<MemorySource>(std::span<const std::uint8_t>(it->second));
}

bool MemoryFileSystem::Exists(const std::string& path) {
  const std::lock_guard<std::mutex> lock(mutex_);
  return EntryExists(path);
}

// The caller must hold the mutex: Exists and CreateNew call this with it locked, and a std::mutex
// cannot be locked twice by one thread.
bool MemoryFileSystem::EntryExists(const std::string& path) const {
  return files_.count(path) > 0 || directories_.count(path) > 0;
}

void MemoryFileSystem::Remove(const std::string& path) {
  const std::lock_guard<std::mutex> lock(mutex_);
  files_.erase(path);
}

std::unique_ptr<OutputFile> MemoryFileSystem::CreateNew(const std::string& path, FileFault& fault) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (EntryExists(path)) {
    fault.already_exists = true;
    fault.reason = "File exists";
    return nullptr;
  }
  // "out/a.abc" gives "out", which must have been added as a folder; "a.abc" and "/a.abc" give an
  // empty folder, which needs no entry.
  std::string folder = path.substr(0, path.rfind('/') == std::string::npos ? 0 : path.rfind('/'));
  if (!folder.empty() && directories_.count(folder) == 0) {
    fault.reason = "No such file or directory";
    return nullptr;
  }
  // The lookup makes the empty entry at once, so the name is taken before the first write and a
  // second CreateNew for it fails.
  return std::make_unique<MemoryOutputFile>(files_[path]);
}

}  // namespace stavix
