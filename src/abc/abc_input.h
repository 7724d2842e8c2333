// Reading the ABC input line by line.
//
// A line ends at a carriage return, a line feed, or a carriage return directly
// followed by a line feed. Ctrl-Z or the physical end ends the input; reading at
// the end yields empty lines. A line keeps its first 255 characters; the rest of
// a longer line is passed over up to its line end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "core/byte_source.h"

namespace stavix {

inline constexpr std::uint8_t kCtrlZ = 26;
inline constexpr std::size_t kMaxLineLength = 255;

struct AbcReader {
  explicit AbcReader(ByteSource& source, std::size_t buffer_size = 64 * 1024);

  ByteSource* source;
  std::unique_ptr<std::uint8_t[]> buffer;
  std::size_t capacity;
  std::size_t position = 0;        // next unread byte in buffer
  std::size_t filled = 0;          // bytes of buffer holding input
  std::uint64_t buffer_start = 0;  // input offset of buffer[0]
  bool source_exhausted = false;
  bool input_ended = false;     // a Ctrl-Z was met
  bool skip_line_feed = false;  // the last line ended at a carriage return
  char line[kMaxLineLength];    // the current line when it had to be copied
};

// Reads the next line. The view stays valid until the next call on the reader.
std::string_view ReadLine(AbcReader& reader);
// True when only the end of the input (or a Ctrl-Z) is left.
bool AtEndOfInput(AbcReader& reader);
// Offset of the next line to be read.
std::uint64_t InputOffset(AbcReader& reader);
// Makes the line starting at an earlier InputOffset the next one read.
void RewindTo(AbcReader& reader, std::uint64_t offset);

}  // namespace stavix
