// The files a run opens, behind an interface so that a whole run can happen in memory.
#pragma once

#include <memory>
#include <string>

#include "abc/abc_input.h"
#include "core/output_sink.h"

namespace stavix {

class OutputFile : public OutputSink {
 public:
  // Closes the file; false when its last bytes could not be written.
  virtual bool Close() = 0;
  // Closes a file that is about to be erased; what it holds no longer matters.
  virtual void CloseUnfinished() { Close(); }
};

enum class CreateResult { kCreated, kAlreadyExists, kFailed };

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // The ABC input, or nullptr when it cannot be opened for reading.
  virtual std::unique_ptr<ByteSource> OpenForReading(const std::string& path) = 0;
  // Whether a directory entry of any kind has this name (a dangling link included).
  virtual bool Exists(const std::string& path) = 0;
  // Creates a new file, never replacing an existing entry.
  virtual std::unique_ptr<OutputFile> CreateNew(const std::string& path, CreateResult& result) = 0;
  virtual void Remove(const std::string& path) = 0;
};

}  // namespace stavix
