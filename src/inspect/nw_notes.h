// What a musician plays from the page of an NW file: staff by staff, every
// note, chord and rest as sounding pitches and a length, with ties and bar
// lines. The objects are read by what they show, as a player reads the
// printed page: the clef and key signature, an accidental drawn before a note
// head and holding to the end of the bar, dots, a tuplet number over a group,
// a curve joining two note heads of one pitch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/nw_page.h"

namespace stavix {

// A length in whole notes; a denominator of 0 marks a value code the page
// cannot show.
struct NoteLength {
  std::int64_t numerator = 0;
  std::int64_t denominator = 1;
};

struct PlayedPitch {
  int step = 0;        // letter and octave, counted in diatonic steps from C0: middle C (C4) is 28
  int alteration = 0;  // +1 sharp, -1 flat, +2 double sharp, ...
  bool tied = false;   // tied into the next note of this pitch
};

struct PlayedEvent {
  enum class Kind { kNotes, kRest, kGraces, kBarLine, kClef, kKeySignature, kTimeSignature };
  Kind kind = Kind::kNotes;
  std::vector<PlayedPitch> graces;     // grace notes played before the notes or the rest
  std::vector<PlayedPitch> pitches;    // the notes of a chord, lowest first
  NoteLength length;                   // of notes and rests
  std::string sign;                    // bar line, clef, key or time signature as a musician names it
  std::vector<std::string> syllables;  // sung to the notes, verse by verse; "" where a verse has none
  std::uint16_t x = 0;                 // where it stands on the staff: its first note head, rest or bar line
  bool staccato = false;               // a dot over or under the notes: played short
};

struct PlayedStaff {
  std::size_t page_staff = 0;  // its place on the page, from 1
  std::string clef;            // the signs the staff starts with
  std::string key;
  std::string time;
  std::vector<PlayedEvent> events;
  std::vector<std::string> words;  // lines of words under the staff and under none of its notes
};

// The page read staff by staff; a score voice by voice, each voice's staff
// of every system in turn.
std::vector<PlayedStaff> ReadPlayedNotes(const NwFile& file);

// "F#4", "Bb3", "C4": letter, sharps or flats, octave (middle C is C4).
std::string PitchName(const PlayedPitch& pitch);

// "3/16", "1", "3/2".
std::string LengthText(NoteLength length);

// The plain text form: a heading line per staff, then one line per bar with
// its notes, their syllables verse by verse, and the bar line that ends it,
// then the lines of words under the staff ("" is an empty one):
//   staff 1: treble clef, key 2 sharps, time 6/8
//     |:
//     bar 1: D4 1/8 "Hap-", {G5} F#4- 1/4 "py" "Ju-", [D4 A4] 3/8 |
//     words: "Many happy returns"
std::string FormatPlayedNotes(const std::vector<PlayedStaff>& staves);

}  // namespace stavix
