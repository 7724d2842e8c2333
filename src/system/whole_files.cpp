/*
 * Moves whole files through the file layer and turns its faults into one result and one message.
 * Reading appends blocks to the caller's vector until the end or the limit. Writing counts as done
 * only when Close reports the name given, since a complete write can still lose the name.
 */
#include "system/whole_files.h"

#include <algorithm>
#include <memory>
#include <span>

#include "core/fatal_error.h"

namespace stavix {

WholeRead ReadWholeFile(FileSystem& files, const std::string& path, std::size_t most, std::vector<std::uint8_t>& bytes,
                        std::string& reason) {
  FileFault fault;
  std::unique_ptr<ByteSource> source;
  try {
    source = files.OpenForReadingOnce(path, fault);
  } catch (const FatalError& error) {
    reason = fault.reason.empty() ? error.message : fault.reason;
    return WholeRead::kNotRead;
  }
  if (!source) {
    reason = fault.reason;
    // A folder was found but has no bytes to give, so it counts as not read rather than not
    // opened.
    return fault.is_folder ? WholeRead::kNotRead : WholeRead::kNotOpened;
  }
  std::vector<std::uint8_t> block(64 * 1024);
  try {
    while (bytes.size() < most) {
      // With `most` at 100000 and `bytes` empty, the first read asks for 65536 bytes and the next
      // for at most 34464. Bytes already in the vector count towards the limit, and a file cut
      // there still returns kRead.
      const std::size_t n = source->Read(std::span(block).first(std::min(block.size(), most - bytes.size())));
      if (n == 0) break;
      bytes.insert(bytes.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n));
    }
  } catch (const FatalError& error) {
    reason = source->Fault().empty() ? error.message : source->Fault();
    return WholeRead::kNotRead;
  }
  return WholeRead::kRead;
}

bool WriteNewFile(FileSystem& files, const std::string& path, std::string_view text, std::string& error) {
  FileFault fault;
  std::unique_ptr<OutputFile> file = files.CreateNew(path, fault);
  if (!file) {
    error = fault.already_exists ? path + " already exists; it is left as it is"
                                 : "cannot create " + path + ": " + fault.reason;
    return false;
  }
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  if (!file->Write(bytes)) {
    error = "cannot write " + path + ": " + file->Fault();
    file->CloseUnfinished();
    files.Remove(path);
    return false;
  }
  const Naming naming = file->Close();
  if (naming == Naming::kNamed) return true;
  // A file layer that names its files on close may find the name taken only then.
  error = naming == Naming::kNameTaken ? path + " already exists; it is left as it is"
                                       : "cannot write " + path + ": " + file->Fault();
  files.Remove(path);
  return false;
}

}  // namespace stavix
