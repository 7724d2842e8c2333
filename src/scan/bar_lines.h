// Bar lines and repeat endings.
#pragma once

#include <cstdint>

#include "abc/music_tokens.h"
#include "scan/scan_state.h"

namespace stavix {

// Places the bar line of the token, whose form its neighbours make: the ':'
// or '[' before its '|', the '|', ':' or ']' after it, or the number of the
// ending it opens ("|2", ":|3", "|1,3"). An unknown form stops the
// conversion with "Invalid bar line: ".
// A bar line that opens a repeat where the staff ends (`ends_staff`) is
// drawn as its closing part, a single bar line or ":|", and the repeat sign
// waits for the next staff's start, as engravers place it.
void PlaceBarLine(ConversionState& state, const MusicToken& token, unsigned& counter, bool ends_staff = false);

// At the start of a staff's music: the repeat sign that the bar ending the
// staff before opened.
void PlaceWaitingRepeatSign(ConversionState& state, unsigned& counter);

// Draws the bracket and number of the waiting ending up to the x cursor.
void CloseEnding(ConversionState& state, unsigned& counter, std::uint16_t baseline);

// At the end of a staff whose music ends within an ending: its bracket
// reaches the staff's last note, and the ending goes on over the next staff.
void EndStaffEnding(ConversionState& state, unsigned& counter);

// Opens an ending with its number from start_x: the last of its repeat when
// it follows a repeat sign. The ending before ends there.
void OpenEnding(ScanState& scan, const Text& label, std::uint16_t start_x, bool after_repeat_sign);

// Whether the last bar line before `counter`, with no note after it, is a
// repeat sign: an ending written there is the last of its repeat.
bool FollowsRepeatSign(const StaffDraft& draft, unsigned counter);

// At the start of a staff's music: an ending that goes on from the staff
// before, or was written before the staff's first bar line, starts there.
void StartStaffEnding(ScanState& scan);

// The x of the last bar line before `index`; where the staff's music starts
// (after its clef, key and time signatures) when there is none.
std::uint16_t LastBarLineX(const ConversionState& state, unsigned index);

}  // namespace stavix
