/*
 * Turns a path into an NW page in two stages, the bytes first and then the parsed page; a stage
 * that fails returns nothing and leaves one finished line in `failure`.
 */
#include "driver/nw_file_input.h"

#include "core/nw_format.h"
#include "nwfile/nw_reader.h"
#include "system/whole_files.h"

namespace stavix {

std::optional<std::vector<std::uint8_t>> ReadNwFileBytes(FileSystem& files, const std::string& path,
                                                         std::string& failure) {
  std::vector<std::uint8_t> bytes;
  std::string reason;
  // One byte more than an NW file can hold tells a longer file from the largest one.
  switch (ReadWholeFile(files, path, kLargestNwFile + 1, bytes, reason)) {
    case WholeRead::kRead:
      return bytes;
    case WholeRead::kNotOpened:
      failure = "cannot open " + path + ": " + reason;
      return std::nullopt;
    case WholeRead::kNotRead:
      failure = "cannot read " + path + ": " + reason;
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<NwFile> ReadNwFileNamed(FileSystem& files, const std::string& path, std::string& failure) {
  const std::optional<std::vector<std::uint8_t>> bytes = ReadNwFileBytes(files, path, failure);
  // ReadNwFileBytes has already put the path and the reason in `failure`; only the parser's own
  // error still needs the path in front.
  if (!bytes) return std::nullopt;
  std::string error;
  std::optional<NwFile> file = ReadNwFile(*bytes, error);
  if (!file) failure = path + ": " + error;
  return file;
}

}  // namespace stavix
