// Collecting the tune header: title, credits and the fields that shape the staves.
#pragma once

#include <vector>

#include "abc/abc_input.h"
#include "abc/lyrics.h"
#include "abc/tune_fields.h"

namespace stavix {

// Reads the header lines after the X: line into the header fields, its W:
// lines into the words after the tune, and remembers where the tune body starts.
void ReadTuneHeader(TuneHeader& header, std::vector<WordsLine>& words_lines, AbcReader& input);

// A title that ends in an article after a comma is turned round: 'Kesh, The'
// becomes 'The Kesh', 'Amour, L'' becomes 'L'Amour'; any other title stays as written.
Text ReorderTitle(const Text& title);

}  // namespace stavix
