// The real file system, through the POSIX calls, and Linux's where it has them.
//
// An output is written unnamed and gets its name only when it is complete: on
// Linux an O_TMPFILE file in the output's folder, synced, then linked to the
// name, which fails, never replacing, when an entry of that name appeared
// meanwhile. Where the file system has no O_TMPFILE, the output is written
// under a hidden temporary name in the same folder, created exclusively,
// synced, linked to the name and unlinked; the signal guard erases it when a
// signal ends the run. So no signal, not even SIGKILL, and no power cut after
// the sync leaves a partial file under the output's name.
#pragma once

#include <memory>

#include "system/file_system.h"

namespace stavix {

class PosixFileSystem final : public FileSystem {
 public:
  PosixFileSystem();
  // Waits until every file closed in a group has been named.
  ~PosixFileSystem() override;

  // A regular file is read where it lies; any other input (a pipe, a
  // terminal, a device) is copied into an unnamed temporary file in $TMPDIR
  // (or /tmp) and read from there, so that it is never held in memory; the
  // copy is bounded (input_copy.h).
  std::unique_ptr<ByteSource> OpenForReading(const std::string& path, FileFault& fault) override;
  std::unique_ptr<ByteSource> OpenForReadingOnce(const std::string& path, FileFault& fault) override;
  bool Exists(const std::string& path) override;
  bool IsFolder(const std::string& path) override;
  // One lstat: what it says, but that the name is missing, is the fault.
  LookUpResult LookUp(const std::string& path) override;
  // The file it makes is unnamed until it is closed: an entry of the name is
  // found then, and left alone (Close and CloseInGroup say so). No test
  // comes first: a test before the write would only cost a look-up in the
  // folder, which many files written at once pay dearly for. Outputs hold
  // no more descriptors at once than the limit on open files leaves: a
  // create waits while they are all taken.
  std::unique_ptr<OutputFile> CreateNew(const std::string& path, FileFault& fault) override;
  // Nothing to do: an unfinished output is erased when it is closed
  // unfinished, and the name was never given to it.
  void Remove(const std::string& path) override;
  // Written under a hidden name in the file's folder, guarded as a new file
  // is, and renamed over the old one when it is closed complete.
  std::unique_ptr<OutputFile> CreateReplacing(const std::string& path, FileFault& fault) override;

  class OutputDescriptors;
  class NamingGroups;

 private:
  std::unique_ptr<OutputFile> CreateWithDescriptor(const std::string& path, FileFault& fault, bool replacing = false);

  std::unique_ptr<OutputDescriptors> descriptors_;  // outlives the groups, which give descriptors back
  std::unique_ptr<NamingGroups> groups_;
};

}  // namespace stavix
