/*
 * Sets lyric verses to scanned notes. AddRunPart flattens a staff's objects into parallel lists of
 * elements, heads and part numbers; SetRunWords aligns each verse with the whole run, then uses
 * the element index to find each syllable's head and part. SetStaffWords does both for a single
 * staff and appends the result to the state's words.
 */
#include "scan/staff_words.h"

#include <algorithm>

#include "abc/lyrics.h"
#include "core/staff_draft.h"

namespace stavix {

void AddRunPart(WordsRun& run, const StaffDraft& draft, unsigned from, unsigned to) {
  // The heads of a chord share one x: its first is the one read.
  const std::size_t part_start = run.heads.size();
  for (unsigned j = from; j <= std::min(to, kMaxObjects); ++j) {
    const std::uint8_t object_kind = ObjectKind(draft, j);
    if (object_kind == kind::kBarLine) {
      run.elements.push_back(MusicElement::kBar);
      run.heads.push_back(0);
    } else if (object_kind == kind::kNote && SideAt(draft, j).note) {
      if (SideAt(draft, j).tied_on) continue;  // sung on from the note before
      // Heads are object numbers within one draft, so only those added by this call may be
      // compared; a 0 from a rest or bar line also ends the chord. Heads at x 50, 50 and 62 give
      // two notes.
      const bool chord_member = run.heads.size() > part_start && run.heads.back() != 0 &&
                                ObjectX(draft, run.heads.back()) == ObjectX(draft, j);
      if (chord_member) continue;
      run.elements.push_back(MusicElement::kNote);
      run.heads.push_back(j);
    } else if (ObjectAt(draft, j).IsRest()) {
      run.elements.push_back(MusicElement::kRest);
      run.heads.push_back(0);
    } else {
      continue;
    }
    // Reached only when an element was pushed, which keeps the three lists equally long.
    run.staves.push_back(run.parts);
  }
  ++run.parts;
}

std::vector<std::vector<StaffSyllable>> SetRunWords(const std::vector<std::string>& verses, const WordsRun& run) {
  std::vector<std::vector<StaffSyllable>> parts(run.parts);
  for (std::size_t v = 0; v < verses.size(); ++v) {
    const auto verse = static_cast<std::uint8_t>(v + 1);
    std::vector<StaffSyllable> set;
    std::vector<std::size_t> staves;
    for (const SetSyllable& s : AlignSyllables(ReadLyricItems(verses[v]), run.elements)) {
      set.push_back({run.heads[s.element], verse, s.text, s.hyphen});
      staves.push_back(run.staves[s.element]);
    }
    for (std::size_t k = 0; k < set.size(); ++k) parts[staves[k]].push_back(set[k]);
  }
  return parts;
}

void SetStaffWords(ConversionState& state, const std::vector<std::string>& verses, unsigned from, unsigned to) {
  if (verses.empty()) return;
  WordsRun run;
  AddRunPart(run, state.draft, from, to);
  for (const std::vector<StaffSyllable>& part : SetRunWords(verses, run)) {
    state.words.syllables.insert(state.words.syllables.end(), part.begin(), part.end());
  }
}

}  // namespace stavix
