#include "system/windows_file_system.h"

#include <windows.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/fatal_error.h"
#include "system/input_copy.h"
#include "system/signal_guard.h"
#include "system/wide_text.h"
#include "system/windows_system.h"

namespace stavix {

namespace {

// An output the guard erases when the run is interrupted: its temporary file
// while it is written, the output itself once published and until released.
struct GuardedOutput {
  std::uint64_t id = 0;
  std::string name;   // the output's name, as the run gives it
  std::wstring path;  // what an interrupt erases
  bool published = false;
};

// The console-control handler runs on a thread of its own: the lock keeps it
// from seeing an output half-registered or half-published.
SRWLOCK guard_lock = SRWLOCK_INIT;
std::uint64_t last_output_id = 0;
// What the handler's line says; the count changes under the lock.
std::string program_name;
bool report_files = false;
std::uint64_t published_files = 0;

// Never destroyed, so that the handler can still read it while the program exits.
std::vector<GuardedOutput>& Guarded() {
  static auto* outputs = new std::vector<GuardedOutput>;
  return *outputs;
}

class GuardLock {
 public:
  GuardLock() { AcquireSRWLockExclusive(&guard_lock); }
  ~GuardLock() { ReleaseSRWLockExclusive(&guard_lock); }
  GuardLock(const GuardLock&) = delete;
  GuardLock& operator=(const GuardLock&) = delete;
};

BOOL WINAPI EraseOutputAndExit(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      break;
    default:
      return FALSE;
  }
  // The lock is never given back: nothing is published after this point.
  AcquireSRWLockExclusive(&guard_lock);
  for (const GuardedOutput& output : Guarded()) DeleteFileW(output.path.c_str());
  if (report_files) {
    const char* what = event == CTRL_C_EVENT        ? "Ctrl-C"
                       : event == CTRL_BREAK_EVENT  ? "Ctrl-Break"
                       : event == CTRL_CLOSE_EVENT  ? "the console's closing"
                       : event == CTRL_LOGOFF_EVENT ? "the log-off"
                                                    : "the shutdown";
    const std::string line = program_name + ": interrupted by " + what + " with " + std::to_string(published_files) +
                             (published_files == 1 ? " file" : " files") +
                             " written; a re-run converts the rest (the tunes whose files exist are skipped)\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  }
  // At once, as Linux's _exit: no exit handlers that could wait on the main thread.
  TerminateProcess(GetCurrentProcess(), 1);
  return TRUE;
}

// Erases the temporary files of unpublished outputs that `match` picks.
template <typename Match>
void EraseUnpublished(Match match) {
  GuardLock lock;
  std::vector<GuardedOutput>& outputs = Guarded();
  for (auto it = outputs.begin(); it != outputs.end();) {
    if (!it->published && match(*it)) {
      DeleteFileW(it->path.c_str());
      it = outputs.erase(it);
    } else {
      ++it;
    }
  }
}

bool Seek(HANDLE handle, std::uint64_t offset) {
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<LONGLONG>::max())) return false;
  LARGE_INTEGER distance;
  distance.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(handle, distance, nullptr, FILE_BEGIN) != 0;
}

class FileSource final : public ByteSource {
 public:
  explicit FileSource(HANDLE handle) : handle_(handle) {}
  ~FileSource() override { CloseHandle(handle_); }
  // What is there; 0 at the end. A pipe's writer closing it, or a named
  // pipe's server letting it go, is its end.
  std::size_t Read(std::span<std::uint8_t> into) override {
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(into.size(), 1u << 30));
    DWORD read = 0;
    if (ReadFile(handle_, into.data(), wanted, &read, nullptr)) return read;
    const DWORD error = GetLastError();
    if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED) return 0;
    fault_ = ErrorText(error);
    FatalExit("Error reading from .ABC file.");
  }
  bool SeekTo(std::uint64_t offset) override { return Seek(handle_, offset); }
  std::string Fault() const override { return fault_; }

 private:
  HANDLE handle_;
  std::string fault_;
};

class WindowsOutputFile final : public OutputFile {
 public:
  // A file `replacing` is moved over an entry of its name.
  WindowsOutputFile(HANDLE handle, std::uint64_t id, std::string name, std::wstring temporary, bool replacing = false)
      : handle_(handle), id_(id), name_(std::move(name)), temporary_(std::move(temporary)), replacing_(replacing) {}
  ~WindowsOutputFile() override {
    CloseUnfinished();
    EraseUnpublished([&](const GuardedOutput& output) { return output.id == id_; });
  }

  bool Write(std::span<const std::uint8_t> bytes) override {
    while (!bytes.empty()) {
      const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
      DWORD written = 0;
      if (handle_ == INVALID_HANDLE_VALUE || !WriteFile(handle_, bytes.data(), wanted, &written, nullptr) ||
          written == 0) {
        Failed(handle_ == INVALID_HANDLE_VALUE ? "the file was closed already" : ErrorText(GetLastError()));
        return false;
      }
      bytes = bytes.subspan(written);
    }
    return true;
  }

  // Makes the file visible, on the disk, then gives it its name, unless an
  // entry of that name appeared meanwhile. A file that missed a write is
  // never published.
  Naming Close() override {
    if (handle_ == INVALID_HANDLE_VALUE) {
      Failed("the file was closed already");
      return Naming::kNotStored;
    }
    if (!fault_.empty()) {
      CloseUnfinished();
      return Naming::kNotStored;
    }
    FILE_BASIC_INFO visible = {};
    visible.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!SetFileInformationByHandle(handle_, FileBasicInfo, &visible, sizeof visible) || !FlushFileBuffers(handle_)) {
      Failed(ErrorText(GetLastError()));
    }
    if (!CloseHandle(handle_)) Failed(ErrorText(GetLastError()));
    handle_ = INVALID_HANDLE_VALUE;
    if (!fault_.empty()) return Naming::kNotStored;
    DWORD error = Publish();
    // A virus scanner or an indexer may hold the new file open for a moment.
    for (int attempt = 0; attempt < 20 && (error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED);
         ++attempt) {
      Sleep(25);
      error = Publish();
    }
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return Naming::kNameTaken;
    if (error != 0) {
      Failed(ErrorText(error));
      return Naming::kNotStored;
    }
    return Naming::kNamed;
  }

  std::string Fault() const override { return fault_; }

  void CloseUnfinished() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
  std::uint64_t id_;
  std::string name_;
  std::wstring temporary_;
  bool replacing_;
  std::string fault_;  // the first failure; a file with one is never published

  void Failed(std::string reason) {
    if (fault_.empty()) fault_ = std::move(reason);
  }

  // Gives the closed file its name, never replacing; 0 or why not.
  DWORD Publish() {
    const std::wstring path = WidePath(name_);
    GuardLock lock;
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replacing_ ? MOVEFILE_REPLACE_EXISTING : 0);
    if (!MoveFileExW(temporary_.c_str(), path.c_str(), flags)) return GetLastError();
    for (GuardedOutput& output : Guarded()) {
      if (output.id != id_) continue;
      output.path = path;
      output.published = true;
    }
    ++published_files;
    return 0;
  }
};

// A hidden name in the output's folder, unique to this run and this output.
std::string TemporaryName(const std::string& name, std::uint64_t id, unsigned attempt) {
  std::size_t folder_end = name.find_last_of("/\\");
  folder_end = folder_end == std::string::npos ? (name.size() >= 2 && name[1] == ':' ? 2 : 0) : folder_end + 1;
  return name.substr(0, folder_end) + ".stavix-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(id) +
         "-" + std::to_string(attempt) + ".tmp";
}

}  // namespace

namespace {

constexpr const char* kCannotCopy = "cannot make a temporary copy of the input: ";

// A hidden file in the temporary folder that is gone once its handle closes,
// however the run ends; INVALID_HANDLE_VALUE with the error.
HANDLE OpenTemporary(std::wstring& folder, DWORD& error) {
  folder.assign(MAX_PATH + 1, L'\0');
  const DWORD length = GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
  if (length == 0 || length > folder.size()) {
    error = length == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE;
    return INVALID_HANDLE_VALUE;
  }
  folder.resize(length);
  static std::uint64_t last = 0;
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::string leaf =
        "stavix-input-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++last) + ".tmp";
    const std::wstring name = folder + std::wstring(leaf.begin(), leaf.end());
    const HANDLE handle =
        CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return handle;
    error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return INVALID_HANDLE_VALUE;
  }
  return INVALID_HANDLE_VALUE;
}

// The temporary file an input is copied into.
class TemporaryCopy final : public CopyTarget {
 public:
  TemporaryCopy(HANDLE handle, std::wstring folder) : handle_(handle), folder_(std::move(folder)) {}
  bool Append(std::span<const std::uint8_t> bytes, std::string& reason) override {
    while (!bytes.empty()) {
      DWORD written = 0;
      if (!WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) || written == 0) {
        reason = ErrorText(written == 0 && GetLastError() == 0 ? ERROR_DISK_FULL : GetLastError());
        return false;
      }
      bytes = bytes.subspan(written);
    }
    return true;
  }
  bool Room(std::uint64_t& total, std::uint64_t& free) override {
    ULARGE_INTEGER available, size;
    if (!GetDiskFreeSpaceExW(folder_.c_str(), &available, &size, nullptr)) return false;
    total = size.QuadPart;
    free = available.QuadPart;
    return true;
  }

 private:
  HANDLE handle_;
  std::wstring folder_;
};

// Copies a pipe or a device to its end into a temporary file and reads from
// there (see CopyInput for its bounds), so that it is never held in memory.
std::unique_ptr<ByteSource> CopyIntoTemporary(FileSource& stream, FileFault& fault) {
  std::wstring folder;
  DWORD error = 0;
  const HANDLE copy = OpenTemporary(folder, error);
  if (copy == INVALID_HANDLE_VALUE) {
    fault.reason = kCannotCopy + ErrorText(error);
    FatalExit("Error reading from .ABC file.");
  }
  auto source = std::make_unique<FileSource>(copy);
  TemporaryCopy target(copy, folder);
  CopyInput(stream, target, fault);
  if (!source->SeekTo(0)) {
    fault.reason = kCannotCopy + ErrorText(GetLastError());
    FatalExit("Error reading from .ABC file.");
  }
  return source;
}

// The file opened to be read; INVALID_HANDLE_VALUE with the fault when it cannot be.
HANDLE OpenToRead(const std::string& path, FileFault& fault) {
  if (path == kStandardInputName) {
    // Standard input, through a handle of its own that the source closes.
    HANDLE handle = INVALID_HANDLE_VALUE;
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE ||
        !DuplicateHandle(GetCurrentProcess(), input, GetCurrentProcess(), &handle, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
      fault.reason = ErrorText(input == nullptr ? ERROR_INVALID_HANDLE : GetLastError());
      return INVALID_HANDLE_VALUE;
    }
    return handle;
  }
  const HANDLE handle =
      CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
    fault.is_folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    fault.reason = fault.is_folder ? "Is a directory" : ErrorText(error);
  }
  return handle;
}

// Why Windows cannot hold the file name that ends the path, or 0: a
// character it refuses (a ':' would name a stream of another file), or more
// than 255 characters.
DWORD FileNameFault(const std::string& path) {
  std::size_t start = path.find_last_of("/\\");
  start = start == std::string::npos ? (path.size() >= 2 && path[1] == ':' ? 2 : 0) : start + 1;
  const std::string_view name = std::string_view(path).substr(start);
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 32 || std::string_view("\"*:<>?|").find(c) != std::string_view::npos) {
      return ERROR_INVALID_NAME;
    }
  }
  return WideText(name).size() > 255 ? ERROR_FILENAME_EXCED_RANGE : 0;
}

}  // namespace

std::unique_ptr<ByteSource> WindowsFileSystem::OpenForReading(const std::string& path, FileFault& fault) {
  const HANDLE handle = OpenToRead(path, fault);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  if (GetFileType(handle) == FILE_TYPE_DISK) return std::make_unique<FileSource>(handle);
  FileSource stream(handle);
  return CopyIntoTemporary(stream, fault);
}

std::unique_ptr<ByteSource> WindowsFileSystem::OpenForReadingOnce(const std::string& path, FileFault& fault) {
  const HANDLE handle = OpenToRead(path, fault);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<FileSource>(handle);
}

bool WindowsFileSystem::Exists(const std::string& path) { return LookUp(path).exists; }

bool WindowsFileSystem::IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

FileSystem::LookUpResult WindowsFileSystem::LookUp(const std::string& path) {
  if (const DWORD error = FileNameFault(path); error != 0) return {false, ErrorText(error)};
  // Attributes of the entry itself: a link is not followed, so a link to nothing exists too.
  if (GetFileAttributesW(WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES) return {true, {}};
  const DWORD error = GetLastError();
  switch (error) {
    case ERROR_SHARING_VIOLATION:
      return {true, {}};
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
      return {false, ErrorText(error)};
    default:
      return {false, {}};
  }
}

std::unique_ptr<OutputFile> WindowsFileSystem::CreateNew(const std::string& path, FileFault& fault) {
  return Create(path, fault, false);
}

std::unique_ptr<OutputFile> WindowsFileSystem::CreateReplacing(const std::string& path, FileFault& fault) {
  return Create(path, fault, true);
}

std::unique_ptr<OutputFile> WindowsFileSystem::Create(const std::string& path, FileFault& fault, bool replacing) {
  // The file is made under another name: one Windows cannot give would fail only when it is complete.
  if (const DWORD error = FileNameFault(path); error != 0) {
    fault.reason = ErrorText(error);
    return nullptr;
  }
  if (!replacing && Exists(path)) {  // the exclusive create's answer; one that appears later is found when publishing
    fault.already_exists = true;
    fault.reason = ErrorText(ERROR_FILE_EXISTS);
    return nullptr;
  }
  GuardLock lock;
  const std::uint64_t id = ++last_output_id;
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    std::wstring temporary = WidePath(TemporaryName(path, id, attempt));
    // Shared for deleting, so that the guard can erase it while it is open.
    const HANDLE handle = CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;  // another run's
      fault.reason = ErrorText(error);
      return nullptr;
    }
    Guarded().push_back({id, path, temporary, false});
    return std::make_unique<WindowsOutputFile>(handle, id, path, std::move(temporary), replacing);
  }
  fault.reason = ErrorText(ERROR_FILE_EXISTS);
  return nullptr;
}

void WindowsFileSystem::Remove(const std::string& path) {
  EraseUnpublished([&](const GuardedOutput& output) { return output.name == path; });
}

void InstallSignalGuard(std::string_view program) {
  {
    GuardLock lock;
    program_name = program;
  }
  SetConsoleCtrlHandler(nullptr, FALSE);  // Ctrl-C reaches the handler even when started without it
  SetConsoleCtrlHandler(EraseOutputAndExit, TRUE);
}

void ReportFilesWhenInterrupted() {
  GuardLock lock;
  report_files = true;
}

// A fault ends a Windows program at once, as Task Manager does: see README.md.
FaultStack::FaultStack() = default;
FaultStack::~FaultStack() = default;

void ReleaseSignalGuard() {
  GuardLock lock;
  std::vector<GuardedOutput>& outputs = Guarded();
  std::erase_if(outputs, [](const GuardedOutput& output) { return output.published; });
}

}  // namespace stavix
