// The lines of a tune body: where it ends, which lines are staves and which
// are fields, shared by the count pass and the conversion loop.
#pragma once

#include <vector>

#include "abc/abc_input.h"
#include "abc/text_blocks.h"
#include "abc/tune_fields.h"
#include "core/text_utilities.h"

namespace stavix {

enum class BodyLine {
  kEnd,       // an empty line or the next tune's X: line (outside a text block): the body is over
  kPassOver,  // a comment, or a field line that does not shape the staves
  kField,     // a K:, L:, M:, Q: or S: line, applied between staves
  kStaff,     // a line of music: one staff
};

// Classifies a body line; `content` receives the line without outer blanks
// and comment (what a field or staff is made of). The lines of a text block,
// from %%begintext to %%endtext, are text, read over, empty ones and those
// that look like fields too; `in_text_block` says whether a block is open.
BodyLine ClassifyBodyLine(std::string_view line, Text& content, bool& in_text_block);

// Reads and classifies the next body line; the end of the input ends the body
// inside a text block too. A music line longer than a Text holds comes in
// pieces read as continued lines (SplitMusicLine): `content` receives the
// first, `later_pieces` the others (it is emptied for every other line).
BodyLine NextBodyLine(AbcReader& input, Text& content, bool& in_text_block);
BodyLine NextBodyLine(AbcReader& input, Text& content, bool& in_text_block, std::vector<Text>& later_pieces);

// The value of an inline field line: blanks and comment removed, after the
// field letter and ':'. 'K: G maj % x' gives 'Gmaj'.
Text FieldValue(const Text& line);

// The same with its blanks kept: the text after the field letter and ':'
// without comment. Without blanks it is the field value.
Text FieldText(const Text& line);

void RewindToBody(const TuneHeader& header, AbcReader& input);

// Counts the music lines of the body, declares the voices its V: lines and
// inline [V:...] fields name, and leaves the input at the first body line.
// More than 255 music lines stop the conversion: they would make more staves
// than a file holds.
unsigned CountStaffLines(TuneHeader& header, AbcReader& input);

}  // namespace stavix
