// The Windows file system. Its InstallSignalGuard (signal_guard.h) takes Ctrl-C,
// Ctrl-Break, a closed console window, a log-off and a shutdown as Linux takes
// SIGINT, SIGTERM and SIGHUP.
//
// An output is written under a hidden temporary name in its own folder and gets
// its name only when it is complete, by a rename that never replaces: no
// interrupt, failure or crash leaves a partial file under the output's name.
#pragma once

#include "system/file_system.h"

namespace stavix {

class WindowsFileSystem final : public FileSystem {
 public:
  // A pipe or a device is copied into a hidden file in the temporary folder
  // that is gone once the run ends, within the bounds of input_copy.h.
  std::unique_ptr<ByteSource> OpenForReading(const std::string& path, FileFault& fault) override;
  // A pipe or a device is read as it comes, never taken in whole.
  std::unique_ptr<ByteSource> OpenForReadingOnce(const std::string& path, FileFault& fault) override;
  bool Exists(const std::string& path) override;
  bool IsFolder(const std::string& path) override;
  // A file name Windows cannot hold (with one of " * ? < > | : or a control
  // character in it, or longer than 255 characters) is refused before any
  // call; a look-up tells the rest.
  LookUpResult LookUp(const std::string& path) override;
  // The file is made under its temporary name, guarded (see signal_guard.h);
  // closing it publishes it, or gives kNameTaken when an entry of its name
  // appeared meanwhile.
  std::unique_ptr<OutputFile> CreateNew(const std::string& path, FileFault& fault) override;
  // Erases the unfinished output of that name (its temporary file); an entry
  // under the name itself was not made by this run and is left alone.
  void Remove(const std::string& path) override;
  // The same, moved over the old file when it is closed complete.
  std::unique_ptr<OutputFile> CreateReplacing(const std::string& path, FileFault& fault) override;

 private:
  std::unique_ptr<OutputFile> Create(const std::string& path, FileFault& fault, bool replacing);
};

}  // namespace stavix
