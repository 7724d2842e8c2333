// A file system with faults to inject: it passes every call on to another
// file system, and the files it creates fail their writes or their close.
#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <new>
#include <string>

#include "system/file_system.h"

namespace stavix {

class FaultyFileSystem final : public FileSystem {
 public:
  explicit FaultyFileSystem(FileSystem& files) : files_(files) {}

  // Writes fail once a file would grow beyond this size; closing fails.
  std::size_t write_limit = std::numeric_limits<std::size_t>::max();
  bool fail_close = false;
  // Memory runs out when an input is opened, or when a file is created.
  bool out_of_memory_on_open = false;
  bool out_of_memory_on_create = false;

  std::unique_ptr<ByteSource> OpenForReading(const std::string& path, FileFault& fault) override {
    if (out_of_memory_on_open) throw std::bad_alloc();
    return files_.OpenForReading(path, fault);
  }
  bool Exists(const std::string& path) override { return files_.Exists(path); }
  LookUpResult LookUp(const std::string& path) override { return files_.LookUp(path); }
  bool IsFolder(const std::string& path) override { return files_.IsFolder(path); }
  std::unique_ptr<OutputFile> CreateNew(const std::string& path, FileFault& fault) override;
  std::unique_ptr<OutputFile> CreateReplacing(const std::string& path, FileFault& fault) override;
  void Remove(const std::string& path) override { files_.Remove(path); }

 private:
  FileSystem& files_;
};

}  // namespace stavix
