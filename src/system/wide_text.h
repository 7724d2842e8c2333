// Text between the UTF-8 the programs work in and the UTF-16 of Windows' wide-character calls.
#pragma once

#include <string>
#include <string_view>

namespace stavix {

// A command-line argument or a file name from a wide-character call, as UTF-8.
// An unpaired surrogate, which a Windows file name may hold, is kept in its own
// three-byte form, so that WideText gives the same name back.
std::string Utf8FromWide(std::u16string_view wide);

// UTF-16 for a file name or console text: UTF-8 sequences (the three-byte form of
// a lone surrogate included) become their characters, and any other byte the
// Latin-1 character of the same number, so that a title from a Latin-1 ABC file
// shows its accents too.
std::u16string WideText(std::string_view text);

}  // namespace stavix
