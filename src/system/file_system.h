// The files a run opens, behind one interface, so that a whole run can also
// happen in memory and other systems' file layers can take the POSIX one's place.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/byte_source.h"
#include "core/output_sink.h"

namespace stavix {

// The input name that reads standard input, in every file layer that has one.
inline constexpr std::string_view kStandardInputName = "-";

// What became of a file when it was closed, to be named at once or later.
enum class Naming {
  kNamed,      // it has its name, with every byte stored
  kNotStored,  // its bytes could not be stored for good: it never got the name
  kNameTaken,  // an entry of that name appeared since the create: it was left alone
};

class OutputFile : public OutputSink {
 public:
  // Closes the file and, where the file layer writes files unnamed, gives it
  // its name once every byte is stored: kNotStored when they could not be,
  // kNameTaken when an entry of the name appeared since the create (it is
  // left alone).
  virtual Naming Close() = 0;
  // Closes the file and has it named later, with other files, so that one
  // sync of the disk serves them all; `named` is then called, on any thread,
  // with what became of it. A file layer without groups names it at once.
  virtual void CloseInGroup(std::function<void(Naming)> named);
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
  // (a folder cannot). It can be read again from any offset: an input that
  // cannot be rewound (a pipe) is taken in whole first, within the bounds of
  // input_copy.h, and a fault while it is taken in throws FatalError with the
  // reason in `fault`.
  virtual std::unique_ptr<ByteSource> OpenForReading(const std::string& path, FileFault& fault) = 0;
  // The same for one read from the start to the end: an input that cannot be
  // rewound is read as it comes.
  virtual std::unique_ptr<ByteSource> OpenForReadingOnce(const std::string& path, FileFault& fault) {
    return OpenForReading(path, fault);
  }
  // Whether a directory entry of any kind has this name (a dangling link included).
  virtual bool Exists(const std::string& path) = 0;
  // The same, and when there is no entry, why no file could be created under
  // the name either, as far as a look-up tells without making one (a name too
  // long, a folder on its way that is a file), in the system's words.
  struct LookUpResult {
    bool exists = false;
    std::string fault;  // empty when none is known before the create
  };
  virtual LookUpResult LookUp(const std::string& path) { return {Exists(path), {}}; }
  // Whether the name is a folder's (through a link too), which holds no
  // bytes to read.
  virtual bool IsFolder(const std::string& path) = 0;
  // Creates a new file, never replacing an existing entry: nullptr with the
  // fault when it makes none, already_exists when it finds an entry of the
  // name. A file layer that names its files only when they are complete may
  // find the entry only then. Safe to call from several threads at once.
  virtual std::unique_ptr<OutputFile> CreateNew(const std::string& path, FileFault& fault) = 0;
  // Creates a file that takes the place of the entry of that name, if any,
  // when it is closed complete: in one step, so that a reader finds the old
  // bytes or the new, never a part; until then, and for a file that missed a
  // write, the old file stays as it is. Closing names it at once, never in a
  // group.
  virtual std::unique_ptr<OutputFile> CreateReplacing(const std::string& path, FileFault& fault) = 0;
  // Erases the unfinished output of that name, closed unfinished; an entry
  // that the run did not make is never erased.
  virtual void Remove(const std::string& path) = 0;
};

}  // namespace stavix
