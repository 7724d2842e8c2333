// The characters of the page's texts. Noteworthy keeps a text as 8-bit
// characters of the Windows Western code page (1252): ASCII, the Latin-1
// letters and signs from 160 up, and from 128 to 159 the curly quotes, the
// dashes, the ellipsis, the euro sign and a few letters (Š, Œ, Ž, Ÿ ...).
// The converter writes texts with these bytes and the readers of the page
// show them back with the same table.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace stavix {

// The character (a Unicode code point) a byte of a page text shows; 0 for the
// control characters and the five codes of 128 to 159 that show nothing.
unsigned PageCharacterOf(unsigned char byte);

// The byte that shows the character on the page; none when the page cannot
// show it (control characters included).
std::optional<unsigned char> PageByteOf(unsigned code);

// A page text in UTF-8, for a terminal, a JSON string or a drawing: every byte
// as the character it shows, a byte that shows none as `unshown`.
std::string PageTextUtf8(std::string_view page_text, std::string_view unshown = "?");

}  // namespace stavix
