// Files held in memory, so that a whole run of the programs can happen in
// memory: in the in-memory run, the tests and the fuzzer. Several threads may
// use it at once, as a collection's workers do.
#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "system/file_system.h"

namespace stavix {

class MemoryFileSystem final : public FileSystem {
 public:
  void AddFile(const std::string& path, std::string_view content);
  void AddDirectory(const std::string& path) {
    const std::lock_guard<std::mutex> lock(mutex_);
    directories_.insert(path);
  }

  bool HasFile(const std::string& path) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return files_.count(path) > 0;
  }
  // The file's bytes; empty when there is none.
  const std::vector<std::uint8_t>& FileBytes(const std::string& path) const;
  std::size_t FileCount() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return files_.size();
  }

  std::unique_ptr<ByteSource> OpenForReading(const std::string& path, FileFault& fault) override;
  bool Exists(const std::string& path) override;
  bool IsFolder(const std::string& path) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    return directories_.count(path) > 0;
  }
  std::unique_ptr<OutputFile> CreateNew(const std::string& path, FileFault& fault) override;
  std::unique_ptr<OutputFile> CreateReplacing(const std::string& path, FileFault& fault) override;
  void Remove(const std::string& path) override;

 private:
  mutable std::mutex mutex_;
  bool EntryExists(const std::string& path) const;

  std::map<std::string, std::vector<std::uint8_t>> files_;
  std::set<std::string> directories_;
};

}  // namespace stavix
