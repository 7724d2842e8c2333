#include "abc/x_line_search.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "abc/text_blocks.h"
#include "core/text_utilities.h"

namespace stavix {

namespace {

// Bytes before the current position kept on a refill, so that a candidate's
// blanks and line end can still be looked at.
constexpr std::size_t kContext = kXLineReach + 1;

// Index of the first 'x', 'X', '%' or Ctrl-Z in [from, to), or `to`.
std::size_t FindMark(const std::uint8_t* data, std::size_t from, std::size_t to) {
  std::size_t i = from;
#if defined(__SSE2__)
  const __m128i lower_bit = _mm_set1_epi8(0x20);
  const __m128i x = _mm_set1_epi8('x');
  const __m128i percent = _mm_set1_epi8('%');
  const __m128i ctrl_z = _mm_set1_epi8(static_cast<char>(kCtrlZ));
  for (; i + 16 <= to; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(block, lower_bit), x),
                                      _mm_or_si128(_mm_cmpeq_epi8(block, percent), _mm_cmpeq_epi8(block, ctrl_z)));
    if (const int mask = _mm_movemask_epi8(hits); mask != 0)
      return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  for (; i < to; ++i) {
    if ((data[i] | 0x20) == 'x' || data[i] == '%' || data[i] == kCtrlZ) return i;
  }
  return to;
}

// Reads on into the buffer, keeping the bytes from `keep` on. False at the end.
bool RefillKeeping(AbcReader& r, std::size_t keep) {
  if (r.source_exhausted) return false;
  const std::size_t kept = r.filled - keep;
  std::memmove(r.buffer.get(), r.buffer.get() + keep, kept);
  r.buffer_start += keep;
  r.position -= keep;
  r.filled = kept;
  const std::size_t n = r.source->Read({r.buffer.get() + kept, r.capacity - kept});
  if (n == 0) {
    r.source_exhausted = true;
    return false;
  }
  r.filled += n;
  return true;
}

bool IsLineEnd(std::uint8_t b) { return b == '\r' || b == '\n'; }

enum class Candidate { kNo, kYes, kNeedMore };

constexpr std::string_view kOpening = "%%begintext";
constexpr std::string_view kClosing = "%%endtext";

// The start of the line that the mark at `at` stands on, when only blanks
// stand before it there, within the characters a line keeps.
std::optional<std::size_t> LineStartBefore(const AbcReader& r, std::size_t at, std::uint64_t known_line_start) {
  const std::uint8_t* data = r.buffer.get();
  std::size_t start = at;
  while (start > 0 && at - start < kXLineReach && IsBlank(static_cast<char>(data[start - 1]))) --start;
  const bool at_line_start = r.buffer_start + start == known_line_start || (start > 0 && IsLineEnd(data[start - 1]));
  if (!at_line_start || at - start >= kXLineReach) return std::nullopt;
  return start;
}

// Looks at the 'x' at `at`: blanks only between the line start and it, then
// blanks and ':'. Sets `line_start` for a candidate.
Candidate CheckXLine(const AbcReader& r, std::size_t at, std::uint64_t known_line_start, std::size_t& line_start) {
  const std::optional<std::size_t> start = LineStartBefore(r, at, known_line_start);
  if (!start) return Candidate::kNo;
  const std::uint8_t* data = r.buffer.get();
  std::size_t colon = at + 1;
  while (colon < r.filled && IsBlank(static_cast<char>(data[colon]))) ++colon;
  if (colon == r.filled) return colon - *start >= kXLineReach ? Candidate::kNo : Candidate::kNeedMore;
  if (data[colon] != ':' || colon - *start >= kXLineReach) return Candidate::kNo;
  line_start = *start;
  return Candidate::kYes;
}

// Looks at the '%' at `at`: blanks only between the line start and it, then
// the rest of `word` within the characters the line keeps.
Candidate CheckBlockLine(const AbcReader& r, std::size_t at, std::uint64_t known_line_start, std::string_view word) {
  const std::optional<std::size_t> start = LineStartBefore(r, at, known_line_start);
  if (!start || at - *start + word.size() > kXLineReach) return Candidate::kNo;
  const std::size_t available = std::min(word.size(), r.filled - at);
  if (std::memcmp(r.buffer.get() + at, word.data(), available) != 0) return Candidate::kNo;
  return available < word.size() ? Candidate::kNeedMore : Candidate::kYes;
}

// Line by line, for readers whose buffer is too small to keep a line's context.
bool SeekNextXLineSlowly(AbcReader& r) {
  bool in_text_block = false;
  while (!AtEndOfInput(r)) {
    const std::uint64_t start = InputOffset(r);
    const std::string_view line = ReadLine(r);
    if (ReadAsText(line, in_text_block)) continue;
    if (StartsLikeXLine(line)) {
      RewindTo(r, start);
      return true;
    }
  }
  return false;
}

}  // namespace

bool StartsLikeXLine(std::string_view line) {
  line = line.substr(0, kXLineReach);
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i == line.size() || (line[i] != 'x' && line[i] != 'X')) return false;
  ++i;
  while (i < line.size() && IsBlank(line[i])) ++i;
  return i < line.size() && line[i] == ':';
}

bool SeekNextXLine(AbcReader& r) {
  if (AtEndOfInput(r)) return false;  // also settles a pending line feed
  if (r.capacity < 4 * kContext) return SeekNextXLineSlowly(r);
  const std::uint64_t known_line_start = InputOffset(r);
  bool in_text_block = false;
  for (;;) {
    const std::size_t hit = FindMark(r.buffer.get(), r.position, r.filled);
    if (hit == r.filled) {
      r.position = r.filled;
      const std::size_t keep = r.filled > kContext ? r.filled - kContext : 0;
      if (!RefillKeeping(r, keep)) return false;
      continue;
    }
    const std::uint8_t mark = r.buffer[hit];
    if (mark == kCtrlZ) {
      r.position = hit;
      r.input_ended = true;
      return false;
    }
    if (mark != '%' && in_text_block) {
      r.position = hit + 1;  // an X: line inside a text block is text
      continue;
    }
    std::size_t line_start = 0;
    const Candidate candidate = mark == '%'
                                    ? CheckBlockLine(r, hit, known_line_start, in_text_block ? kClosing : kOpening)
                                    : CheckXLine(r, hit, known_line_start, line_start);
    if (candidate == Candidate::kNeedMore) {
      // The candidate runs to the end of the buffer: read on and look again.
      r.position = hit;
      const std::size_t keep = hit > kContext ? hit - kContext : 0;
      if (!RefillKeeping(r, keep)) {
        r.position = r.filled;
        return false;
      }
      continue;
    }
    if (candidate == Candidate::kYes && mark == '%') {
      in_text_block = !in_text_block;
    } else if (candidate == Candidate::kYes) {
      r.position = line_start;
      r.skip_line_feed = false;
      return true;
    }
    r.position = hit + 1;
  }
}

}  // namespace stavix
