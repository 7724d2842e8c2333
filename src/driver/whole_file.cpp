/*
 * Moves whole files through a FileSystem and turns both ways that layer fails, a null or false
 * result and a thrown FatalError, into false with one line of reason.
 */
#include "driver/whole_file.h"

#include <memory>
#include <span>

#include "core/fatal_error.h"
#include "driver/program_shell.h"

namespace stavix {

bool ReadWholeFile(FileSystem& files, const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
  try {
    const std::unique_ptr<ByteSource> source = files.OpenForReading(path);
    if (!source) {
      error = "cannot open " + path + ": " + LastFileError();
      return false;
    }
    // Blocks are appended: `bytes` keeps what it held before the call, and after a failed read it
    // may hold part of the file.
    std::uint8_t block[64 * 1024];
    while (std::size_t n = source->Read(block)) bytes.insert(bytes.end(), block, block + n);
    return true;
  } catch (const FatalError&) {
    error = "cannot read " + path + ": " + LastFileError();
    return false;
  }
}

bool WriteNewFile(FileSystem& files, const std::string& path, std::string_view text, std::string& error) {
  const std::string already_exists = path + " already exists; it is left as it is";
  if (files.Exists(path)) {
    error = already_exists;
    return false;
  }
  CreateResult result = CreateResult::kFailed;
  std::unique_ptr<OutputFile> output = files.CreateNew(path, result);
  if (!output) {
    // The name can be taken between the check above and the creation, so that case gets the same
    // message.
    error = result == CreateResult::kAlreadyExists ? already_exists : "cannot create " + path + ": " + LastFileError();
    return false;
  }
  try {
    if (output->Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())) && output->Close()) {
      return true;
    }
    // Composed before the clean-up below, whose own calls could replace the last file error.
    error = "cannot write " + path + ": " + LastFileError();
  } catch (const FatalError& failure) {
    error = failure.output_exists ? already_exists : failure.message;
  }
  output->CloseUnfinished();
  files.Remove(path);
  return false;
}

}  // namespace stavix
