// The real file system, and the signal guard that erases a partly written output.
#pragma once

#include "driver/file_system.h"

namespace stavix {

class PosixFileSystem final : public FileSystem {
 public:
  std::unique_ptr<ByteSource> OpenForReading(const std::string& path) override;
  bool Exists(const std::string& path) override;
  std::unique_ptr<OutputFile> CreateNew(const std::string& path, CreateResult& result) override;
  void Remove(const std::string& path) override;
};

// From here on SIGINT, SIGTERM and SIGHUP end the run with status 1, erasing an
// output file that CreateNew made and that is not complete yet. SIGPIPE and
// SIGXFSZ are ignored, so that a failed write is reported and cleaned up
// instead of killing the run.
void InstallSignalGuard();
// The output is complete: a signal from now on must not erase it.
void ReleaseSignalGuard();

}  // namespace stavix
