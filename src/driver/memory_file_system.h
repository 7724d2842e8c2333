// Files held in memory, so that a whole run of the programs can happen in
// memory: in the in-memory run, the tests and the fuzzer.
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "driver/file_system.h"

namespace stavix {

class MemoryFileSystem final : public FileSystem {
 public:
  void AddFile(const std::string& path, std::string_view content);
  void AddDirectory(const std::string& path) { directories_.insert(path); }

  bool HasFile(const std::string& path) const { return files_.count(path) > 0; }
  // The file's bytes; empty when there is none.
  const std::vector<std::uint8_t>& FileBytes(const std::string& path) const;
  std::size_t FileCount() const { return files_.size(); }

  std::unique_ptr<ByteSource> OpenForReading(const std::string& path, FileFault& fault) override;
  bool Exists(const std::string& path) override;
  std::unique_ptr<OutputFile> CreateNew(const std::string& path, FileFault& fault) override;
  void Remove(const std::string& path) override { files_.erase(path); }

 private:
  std::map<std::string, std::vector<std::uint8_t>> files_;
  std::set<std::string> directories_;
};

}  // namespace stavix
