// The real file system, through the POSIX calls.
#pragma once

#include "driver/file_system.h"

namespace stavix {

class PosixFileSystem final : public FileSystem {
 public:
  std::unique_ptr<ByteSource> OpenForReading(const std::string& path, FileFault& fault) override;
  bool Exists(const std::string& path) override;
  // The new file is guarded: a signal erases it until it is removed or the
  // guard is released (see signal_guard.h).
  std::unique_ptr<OutputFile> CreateNew(const std::string& path, FileFault& fault) override;
  void Remove(const std::string& path) override;
};

}  // namespace stavix
