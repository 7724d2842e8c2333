// Where a line of music that does not fit one staff is broken: at bar
// lines, into as few staves as hold it, its bars shared out evenly; within
// a bar only where one bar is too wide for any staff.
#pragma once

#include <cstddef>
#include <vector>

namespace stavix {

// A place where a staff may end, as the scan met it: after a bar line, or
// before a note or rest within a bar that nothing (a chord, a grace group,
// a tuplet, marks written before the note) holds to the note before.
struct BreakPoint {
  int x = 0;                // the x cursor there: where the music after it starts
  unsigned objects = 0;     // the object counter there
  unsigned notes = 0;       // the notes and rests before it, which syllables may be set to
  unsigned bars = 0;        // the bars of music closed before it
  bool at_bar_line = true;  // false: within a bar
};

// What a staff holds besides the music of its part: its music starts at
// `start_x` after `start_objects` objects (clef, signatures, texts), and
// each note carries up to `syllables_per_note` syllables.
struct StaffRoom {
  int start_x = 0;
  unsigned start_objects = 0;
  unsigned syllables_per_note = 0;
};

// Notes stand no closer than this share of their natural distance: a staff
// whose music is wider than its room at that spacing is broken.
inline constexpr int kReadableSpacingNumerator = 2;
inline constexpr int kReadableSpacingDenominator = 3;

// Whether the music from `from` to `to` fits one staff: its objects and
// syllables within the staff's 255 objects, its width within the staff at
// the readable spacing, or at its natural spacing when it holds at most one
// bar of music (such a staff is never pressed together).
bool PartFits(const BreakPoint& from, const BreakPoint& to, const StaffRoom& room);

// The points (indexes into `points`) after which staves end so that the
// music from `start` to `end` fits: none when it fits one staff. As few
// staves as can hold it, broken within a bar only where no bar line makes
// the parts fit, the widths of the staves as even as the bars allow. A step
// from one point to the next that fits no staff stands on a staff alone.
std::vector<std::size_t> PlanBreaks(const BreakPoint& start, const std::vector<BreakPoint>& points,
                                    const BreakPoint& end, const StaffRoom& room);

}  // namespace stavix
