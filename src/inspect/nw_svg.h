// Drawing an NW file as a picture of its page: an SVG document with the
// staves and every object drawn from its record.
#pragma once

#include <string>

#include "inspect/nw_reader.h"

namespace stavix {

// The whole page as a standalone SVG document. Shapes are paths, so no music
// font is needed; texts use generic font families. Elements carry a class
// attribute naming what they show ("staff", "note-head", "beam", "bar-line", ...).
std::string RenderSvg(const NwFile& file);

}  // namespace stavix
