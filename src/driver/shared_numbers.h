// Tunes that share an X: number, as tunebooks joined from several files have:
// stavix converts the first of them and says how many there are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "abc/tune_fields.h"
#include "core/byte_source.h"

namespace stavix {

struct NumberSharing {
  std::size_t tunes = 0;         // X: lines that hold the number
  std::uint64_t first_line = 0;  // the first of them, counted from 1, when more than one holds it; else 0
};

// Reads the input from its start through ReadAt; the lines of text blocks
// start no tune, as in the tune search.
NumberSharing CountTunesNumbered(ByteSource& input, ReferenceNumber number);

// "3 tunes are numbered X:1: this file holds the first, on line 2; stavix-all
// converts them all, the others into 1-2.nw, 1-3.nw."
std::string DescribeSharing(const NumberSharing& sharing, ReferenceNumber number);

}  // namespace stavix
