// Reading the ABC input line by line.
//
// A line ends at a carriage return, a line feed, or a carriage return directly
// followed by a line feed. Ctrl-Z or the physical end ends the input; reading at
// the end yields empty lines. A line is read whole, however long, up to
// kLongestLine characters: a longer one stops the run, never cut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/byte_source.h"

namespace stavix {

inline constexpr std::uint8_t kCtrlZ = 26;
// The longest line read, so that the memory a run takes stays bounded: a
// line of music that long would fill far more staves than a file holds.
inline constexpr std::size_t kLongestLine = std::size_t{1} << 20;
inline constexpr const char* kLineTooLong = "Error - a line of the ABC file holds more than 1 MiB.";

struct AbcReader {
  explicit AbcReader(ByteSource& source, std::size_t buffer_size = 64 * 1024);

  ByteSource* source;
  std::unique_ptr<std::uint8_t[]> buffer;
  std::size_t capacity;
  std::size_t position = 0;        // next unread byte in buffer
  std::size_t filled = 0;          // bytes of buffer holding input
  std::uint64_t buffer_start = 0;  // input offset of buffer[0]
  bool source_exhausted = false;
  bool input_ended = false;      // a Ctrl-Z was met
  bool skip_line_feed = false;   // the last line ended at a carriage return
  std::string line;              // the current line when it ran over the end of the buffer
  std::uint64_t line_start = 0;  // input offset of the line ReadLine gave last
};

// Reads the next line. The view stays valid until the next call on the reader.
std::string_view ReadLine(AbcReader& reader);
// True when only the end of the input (or a Ctrl-Z) is left.
bool AtEndOfInput(AbcReader& reader);
// Offset of the next line to be read.
std::uint64_t InputOffset(AbcReader& reader);
// Makes the line starting at an earlier InputOffset the next one read.
void RewindTo(AbcReader& reader, std::uint64_t offset);

// The number, from 1, of the line that starts at `offset` of the input,
// counting its line ends as ReadLine reads them; 0 when the input cannot be
// read from its start again.
std::uint64_t LineNumberAt(ByteSource& source, std::uint64_t offset);

}  // namespace stavix
