// What the Windows parts of the programs' shell share: file names for the wide
// calls, and the reason of a failed call in words.
#pragma once

#include <windows.h>

#include <string>

namespace stavix {

// The UTF-8 name as the wide file calls take it. A name too long for the
// classic path limit is made absolute and given the "\\?\" prefix, so that long
// names work as on Linux.
std::wstring WidePath(const std::string& name);

// Why a call failed: for the faults Linux knows too, the words Linux prints
// ("No such file or directory", "Permission denied", ...); for the others,
// Windows' own message.
std::string ErrorText(DWORD error);

}  // namespace stavix
