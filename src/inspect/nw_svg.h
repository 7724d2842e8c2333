// Drawing an NW file as a picture of its page: an SVG document with the
// staves and every object drawn from its record.
#pragma once

#include <cstddef>
#include <string>

#include "core/nw_page.h"

namespace stavix {

// The most bytes a drawing may take: a page of the converter's takes tens of
// kilobytes, a foreign file can ask for far more.
inline constexpr std::size_t kLargestDrawing = std::size_t{32} << 20;

// The whole page as a standalone SVG document. Shapes are paths, so no music
// font is needed; texts use generic font families. Elements carry a class
// attribute naming what they show ("staff", "note-head", "beam", "bar-line", ...).
// Throws FatalError for a page whose drawing would take more than kLargestDrawing bytes.
std::string RenderSvg(const NwFile& file);

}  // namespace stavix
