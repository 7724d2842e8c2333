// The files a run opens, behind one interface, so that a whole run can also
// happen in memory and other systems' file layers can take the POSIX one's place.
#pragma once

#include <memory>
#include <string>

#include "core/byte_source.h"
#include "core/output_sink.h"

namespace stavix {

class OutputFile : public OutputSink {
 public:
  // Closes the file; false when its last bytes could not be written.
  virtual bool Close() = 0;
  // Closes a file that is about to be erased; what it holds no longer matters.
  virtual void CloseUnfinished() { Close(); }
  // Why the last write or close failed, in the system's words; empty when unknown.
  virtual std::string Fault() const { return {}; }
};

// Why a file could not be opened or created.
struct FileFault {
  bool already_exists = false;  // a create found an entry of that name
  bool is_folder = false;       // an open found a folder, which holds no bytes to read
  std::string reason;           // in the system's words: "No such file or directory"
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // The input, or nullptr with the fault when it cannot be opened for reading
  // (a folder cannot). Throws FatalError when an input that cannot be rewound
  // (a pipe) fails while it is read whole.
  virtual std::unique_ptr<ByteSource> OpenForReading(const std::string& path, FileFault& fault) = 0;
  // Whether a directory entry of any kind has this name (a dangling link included).
  virtual bool Exists(const std::string& path) = 0;
  // Creates a new file, never replacing an existing entry; nullptr with the fault when it makes none.
  virtual std::unique_ptr<OutputFile> CreateNew(const std::string& path, FileFault& fault) = 0;
  virtual void Remove(const std::string& path) = 0;
};

}  // namespace stavix
