#include "abc/abc_input.h"

#include <algorithm>
#include <cstring>

#include "core/fatal_error.h"

namespace stavix {

AbcReader::AbcReader(ByteSource& src, std::size_t buffer_size)
    : source(&src), buffer(new std::uint8_t[buffer_size]), capacity(buffer_size) {}

namespace {

// Loads the next block of input into the buffer; false at the physical end.
bool Refill(AbcReader& r) {
  if (r.source_exhausted) return false;
  r.buffer_start += r.filled;
  r.position = 0;
  r.filled = r.source->Read({r.buffer.get(), r.capacity});
  if (r.filled == 0) {
    r.source_exhausted = true;
    return false;
  }
  return true;
}

bool HasByte(AbcReader& r) { return r.position < r.filled || Refill(r); }

// Drops the line feed that completes a carriage return line end.
void SettleLineEnd(AbcReader& r) {
  if (!r.skip_line_feed) return;
  r.skip_line_feed = false;
  if (HasByte(r) && r.buffer[r.position] == '\n') ++r.position;
}

bool IsLineEndOrCtrlZ(std::uint8_t b) { return b == '\r' || b == '\n' || b == kCtrlZ; }

// Index of the first line end or Ctrl-Z in [from, to), or `to` when there is none.
std::size_t FindLineEnd(const std::uint8_t* data, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    if (data[i] <= kCtrlZ && IsLineEndOrCtrlZ(data[i])) return i;
  }
  return to;
}

// Consumes the terminator at the current position (a line end or a Ctrl-Z).
void ConsumeTerminator(AbcReader& r) {
  std::uint8_t b = r.buffer[r.position];
  if (b == kCtrlZ) {
    r.input_ended = true;
    return;
  }
  ++r.position;
  if (b == '\r') r.skip_line_feed = true;
}

}  // namespace

std::string_view ReadLine(AbcReader& r) {
  SettleLineEnd(r);
  r.line_start = r.buffer_start + r.position;
  if (r.input_ended || !HasByte(r)) return {};
  bool copied = false;
  r.line.clear();
  for (;;) {
    std::size_t end = FindLineEnd(r.buffer.get(), r.position, r.filled);
    std::size_t n = end - r.position;
    if (end < r.filled && !copied && n <= kLongestLine) {
      // The whole line lies in the buffer: no copy needed.
      std::string_view whole(reinterpret_cast<const char*>(r.buffer.get() + r.position), n);
      r.position = end;
      ConsumeTerminator(r);
      return whole;
    }
    if (r.line.size() + n > kLongestLine) FatalExit(kLineTooLong);
    r.line.append(reinterpret_cast<const char*>(r.buffer.get() + r.position), n);
    copied = true;
    r.position = end;
    if (end < r.filled) {
      ConsumeTerminator(r);
      break;
    }
    if (!Refill(r)) break;
  }
  return r.line;
}

bool AtEndOfInput(AbcReader& reader) {
  SettleLineEnd(reader);
  if (reader.input_ended || !HasByte(reader)) return true;
  return reader.buffer[reader.position] == kCtrlZ;
}

std::uint64_t InputOffset(AbcReader& reader) {
  SettleLineEnd(reader);
  return reader.buffer_start + reader.position;
}

void RewindTo(AbcReader& reader, std::uint64_t offset) {
  reader.skip_line_feed = false;
  reader.input_ended = false;
  if (offset >= reader.buffer_start && offset <= reader.buffer_start + reader.filled) {
    reader.position = static_cast<std::size_t>(offset - reader.buffer_start);
    return;
  }
  if (!reader.source->SeekTo(offset)) FatalExit("Error reading from .ABC file.");
  reader.buffer_start = offset;
  reader.position = 0;
  reader.filled = 0;
  reader.source_exhausted = false;
}

std::uint64_t LineNumberAt(ByteSource& source, std::uint64_t offset) {
  if (!source.SeekTo(0)) return 0;
  std::uint64_t line = 1;
  std::uint64_t at = 0;
  bool after_carriage_return = false;
  std::uint8_t block[16 * 1024];
  while (at < offset) {
    const std::size_t n =
        source.Read({block, static_cast<std::size_t>(std::min<std::uint64_t>(sizeof block, offset - at))});
    if (n == 0) break;
    for (std::size_t k = 0; k < n; ++k) {
      // A line feed right after a carriage return ends the same line.
      if (block[k] == '\r' || (block[k] == '\n' && !after_carriage_return)) ++line;
      after_carriage_return = block[k] == '\r';
    }
    at += n;
  }
  return line;
}

}  // namespace stavix
