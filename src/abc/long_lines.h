// Music lines longer than a text holds, read as continued lines.
#pragma once

#include <string_view>
#include <vector>

#include "core/text_utilities.h"

namespace stavix {

// The music of a line (without its outer blanks and comment) in pieces that
// each fit a Text, every one but the last ending in the backslash of a
// continued line, so that the scan reads them onto one staff as it reads
// one line, and breaks them where the staff is full. A piece ends after a
// bar line where it can (outside annotations, chords, grace groups and
// decorations, not before a repeat's ':', another bar line or an ending's
// number), else at a blank, else between two notes; music that gives none of
// these within a piece stops the run. Music that fits is one piece.
std::vector<Text> SplitMusicLine(std::string_view music);

}  // namespace stavix
