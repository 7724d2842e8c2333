#include "scan/staff_words.h"

#include <algorithm>

#include "abc/lyrics.h"
#include "core/staff_draft.h"

namespace stavix {

namespace {

// The notes, rests and bar lines among objects `from` to `to`, with the note
// head each note or chord is read at: the heads of a chord share one x.
struct StaffMusic {
  std::vector<MusicElement> elements;
  std::vector<unsigned> heads;  // 0 for rests and bar lines
};

StaffMusic MusicOf(const StaffDraft& draft, unsigned from, unsigned to) {
  StaffMusic music;
  for (unsigned j = from; j <= std::min(to, kMaxObjects); ++j) {
    const std::uint8_t object_kind = ObjectKind(draft, j);
    if (object_kind == kind::kBarLine) {
      music.elements.push_back(MusicElement::kBar);
      music.heads.push_back(0);
    } else if (object_kind == kind::kNote && SideAt(draft, j).note) {
      if (SideAt(draft, j).tied_on) continue;  // sung on from the note before
      const bool chord_member =
          !music.heads.empty() && music.heads.back() != 0 && ObjectX(draft, music.heads.back()) == ObjectX(draft, j);
      if (chord_member) continue;
      music.elements.push_back(MusicElement::kNote);
      music.heads.push_back(j);
    } else if (ObjectAt(draft, j).IsRest()) {
      music.elements.push_back(MusicElement::kRest);
      music.heads.push_back(0);
    }
  }
  return music;
}

}  // namespace

void SetStaffWords(ConversionState& state, const std::vector<std::string>& verses, unsigned from, unsigned to) {
  if (verses.empty()) return;
  const StaffMusic music = MusicOf(state.draft, from, to);
  for (std::size_t v = 0; v < verses.size(); ++v) {
    const auto verse = static_cast<std::uint8_t>(v + 1);
    std::vector<StaffSyllable> set;
    for (const SetSyllable& s : AlignSyllables(ReadLyricItems(verses[v]), music.elements)) {
      set.push_back({music.heads[s.element], verse, s.text, s.hyphen});
    }
    state.words.syllables.insert(state.words.syllables.end(), set.begin(), set.end());
  }
}

}  // namespace stavix
