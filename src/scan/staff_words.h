// The words of a song set to the notes of the staff being scanned.
#pragma once

#include <string>
#include <vector>

#include "scan/scan_state.h"

namespace stavix {

// Sets the syllables of the verses written after a music line to its notes,
// objects `from` to `to` of the staff (a staff joined from several lines
// takes the verses of each). Verses past the ones a staff can show go to the
// words after the tune.
void SetStaffWords(ConversionState& state, const std::vector<std::string>& verses, unsigned from, unsigned to);

// The notes a verse is set to when the music it follows stands on several
// staves (a line broken to fit): the notes, rests and bar lines of each
// staff's part, in order, with the note head each syllable would go to.
struct WordsRun {
  std::vector<MusicElement> elements;
  std::vector<unsigned> heads;      // 0 for rests and bar lines
  std::vector<std::size_t> staves;  // the part (from 0) each element stands on
  std::size_t parts = 0;
};

// Adds objects `from` to `to` of the staff being scanned as the run's next part.
void AddRunPart(WordsRun& run, const StaffDraft& draft, unsigned from, unsigned to);

// Sets the syllables of the verses to the run's notes: those of each part,
// in the order a staff takes them, every verse under its notes.
std::vector<std::vector<StaffSyllable>> SetRunWords(const std::vector<std::string>& verses, const WordsRun& run);

}  // namespace stavix
