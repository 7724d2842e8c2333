// The Windows file system, and the console-control guard that erases an unfinished output.
//
// An output is written under a hidden temporary name in its own folder and gets
// its name only when it is complete, by a rename that never replaces: no
// interrupt, failure or crash leaves a partial file under the output's name.
#pragma once

#include "driver/file_system.h"

namespace stavix {

class WindowsFileSystem final : public FileSystem {
 public:
  std::unique_ptr<ByteSource> OpenForReading(const std::string& path) override;
  bool Exists(const std::string& path) override;
  // The file is made under its temporary name; closing it publishes it.
  std::unique_ptr<OutputFile> CreateNew(const std::string& path, CreateResult& result) override;
  // Erases the unfinished output of that name (its temporary file); an entry
  // under the name itself was not made by this run and is left alone.
  void Remove(const std::string& path) override;
};

// From here on Ctrl-C, Ctrl-Break, a closed console window, a log-off and a
// shutdown end the run with status 1, erasing an output that CreateNew made
// and that is not complete yet, or complete but not released.
void InstallSignalGuard();
// The output is complete: an interrupt from now on must not erase it.
void ReleaseSignalGuard();

}  // namespace stavix
