#include "finish/words_placement.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "abc/text_decoding.h"
#include "notes/text_pieces.h"

namespace stavix {

namespace {

constexpr int kCharacterWidth = TextRoomOf(text_style::kAnnotation).advance;  // the words' style
constexpr int kWordsGap = 4;  // at least this between two syllables of a verse
constexpr int kHeadHalfHeight = 3;
constexpr int kWordsClearance = 2;  // between the lowest notes and the words
constexpr int kStemReach = 20;      // a stem's tip from its head; each flag or beam past the first adds kFlagStep
constexpr int kFlagStep = 5;
constexpr int kGraceStemReach = 12;
constexpr int kAccidentalReach = 6;
// x values the music may be moved to; beyond, a staff is left as it is.
constexpr int kFarthestX = 30000;

int PiecesOf(const Text& text) { return static_cast<int>(text.size() / kTextPieceLength) + 1; }

// A syllable as the page shows it: decoded, with the hyphen that joins it to the next.
Text ShownSyllable(const StaffSyllable& syllable) {
  Text text = TrimBlanks(DecodePlainText(Text(syllable.text)));
  if (syllable.hyphen) text.Append('-');
  return text;
}

int HalfWidth(const StaffSyllable& syllable) {
  return kCharacterWidth * static_cast<int>(ShownSyllable(syllable).size()) / 2;
}

// The lowest point of what the staff shows under its middle line: note
// heads with their stems and accidentals, texts placed below it. Ties and
// slurs bend lowest between their notes, where the words leave a gap.
int LowestReach(const StaffDraft& draft, int baseline, unsigned count) {
  int lowest = baseline + page::kStaffHalfHeight;  // the bottom staff line
  for (unsigned j = kFirstIndexAfterClef; j <= count; ++j) {
    const NwObject& object = ObjectAt(draft, j);
    const int y = object.signed_y();
    int reach = 0;
    switch (object.kind()) {
      case kind::kNote: {
        if (!object.IsNoteHead()) break;
        const NwNote& note = *object.As<NwNote>();
        reach = y + kHeadHalfHeight;
        if (!note.stem_down) break;
        if (note.grace) {
          reach = y + kGraceStemReach;
        } else {
          const int flags = std::max(1, note.value_code - 3);
          reach = y + kStemReach + kFlagStep * (flags - 1);
        }
        break;
      }
      case kind::kAccidental:
        reach = y + kAccidentalReach;
        break;
      case kind::kText:
        if (y > baseline) reach = y + kWordsTextHeight;
        break;
      default:
        break;
    }
    lowest = std::max(lowest, reach);
  }
  return lowest;
}

// The centre of the text that the piece at `index` is part of: pieces of 12
// characters go on in the next one.
int TextCentre(const StaffDraft& draft, unsigned index, unsigned count) {
  auto length = [&](unsigned piece) {
    const NwText* text = FieldsAt<NwText>(draft, piece);
    return text != nullptr ? text->length : 0;
  };
  auto goes_on = [&](unsigned piece, unsigned next) {
    return next <= count && ObjectKind(draft, next) == kind::kText && length(piece) == kTextPieceLength &&
           ObjectY(draft, next) == ObjectY(draft, piece);
  };
  unsigned first = index;
  while (first > kFirstIndexAfterClef && goes_on(first - 1, first)) --first;
  unsigned last = index;
  while (goes_on(last, last + 1)) ++last;
  const int right = SignedX(draft, last) + kCharacterWidth * length(last);
  return (SignedX(draft, first) + right) / 2;
}

// Moves everything of the music right of `threshold` by `distance`, as
// justification moves it: lines by both their ends, texts as a whole.
void MoveMusicRight(StaffDraft& draft, unsigned count, int threshold, int distance) {
  std::vector<bool> moves(count + 1, false);
  for (unsigned j = kFirstIndexAfterClef; j <= count; ++j) {
    if (SideAt(draft, j).fixed) continue;
    const int anchor = ObjectKind(draft, j) == kind::kText ? TextCentre(draft, j, count) : SignedX(draft, j);
    moves[j] = anchor > threshold;
  }
  for (unsigned j = kFirstIndexAfterClef; j <= count; ++j) {
    if (SideAt(draft, j).fixed) continue;
    NwObject& object = *MutableObjectAt(draft, j);
    const int x = object.signed_x();
    if (NwLine* line = object.As<NwLine>()) {
      const int end = x + line->dx;
      const int moved_end = end + (end > threshold ? distance : 0);
      line->dx = static_cast<std::int16_t>(moved_end - (x + (moves[j] ? distance : 0)));
    }
    if (moves[j]) object.x = static_cast<std::uint16_t>((x + distance) & 0xFFFF);
  }
}

// The texts placed under the staff (dynamics) go where annotations stand:
// the finishing pass stacks them with the chord names there.
void RaiseMarksAboveStaff(StaffDraft& draft, int baseline, unsigned count) {
  const auto above = static_cast<std::uint16_t>(baseline - page::kAnnotationRise);
  bool raising = false;
  for (unsigned j = kFirstIndexAfterClef; j <= count; ++j) {
    SideRecord& side = *MutableSideAt(draft, j);
    if (side.text_place == text_place::kBelow) {
      side.text_place = text_place::kAbove;
      raising = true;
    } else if (side.text_place != text_place::kContinued) {
      raising = false;
    }
    if (raising) MutableObjectAt(draft, j)->y = above;
  }
}

// The syllables in verse order, each verse in the order of its notes.
void SortSyllables(std::vector<StaffSyllable>& syllables) {
  std::stable_sort(syllables.begin(), syllables.end(), [](const StaffSyllable& a, const StaffSyllable& b) {
    return a.verse != b.verse ? a.verse < b.verse : a.note_index < b.note_index;
  });
}

// Where the syllable starts: centred under the note head, but within the
// page's left and right edges. A staff that ends after its music (a short
// staff) is drawn out under its syllables later, so that they stay under
// their notes.
int SyllableX(const StaffDraft& draft, const StaffSyllable& syllable) {
  const int width = kCharacterWidth * static_cast<int>(ShownSyllable(syllable).size());
  const int x = SignedX(draft, syllable.note_index) + page::kNoteHeadCentreDx - width / 2;
  return std::max(0, std::min(x, static_cast<int>(page::kStaffEndX) - width));
}

// A short staff whose syllables reach past its end goes on under them; one
// that would then end near the right edge runs to it, as a full staff does.
void DrawStaffUnderWords(StaffDraft& draft, int words_right) {
  if (draft.end_x >= page::kStaffEndX || words_right <= draft.end_x) return;
  draft.end_x = words_right < page::kShortStaffLimit + page::kShortStaffEndGap ? static_cast<std::uint16_t>(words_right)
                                                                               : page::kStaffEndX;
}

// Places the syllables of one verse on the text line at y. A syllable that
// the page's edge holds back pushes those before it left, as far as they
// would touch it. Returns where the verse's last syllable ends.
int PlaceVerse(StaffDraft& draft, unsigned& counter, std::span<const StaffSyllable> verse, int y) {
  std::vector<int> xs;
  xs.reserve(verse.size());
  for (const StaffSyllable& s : verse) xs.push_back(SyllableX(draft, s));
  int next_left = kFarthestX;  // where the next syllable shown starts
  for (std::size_t k = verse.size(); k-- > 0;) {
    const int width = kCharacterWidth * static_cast<int>(ShownSyllable(verse[k]).size());
    if (width == 0) continue;
    xs[k] = std::max(0, std::min(xs[k], next_left - kWordsGap - width));
    next_left = xs[k];
  }
  int right = 0;
  for (std::size_t k = 0; k < verse.size(); ++k) {
    const Text text = ShownSyllable(verse[k]);
    if (text.empty()) continue;
    SplitText(draft, counter, text,
              {text_style::kAnnotation, kCharacterWidth, static_cast<std::uint16_t>(xs[k]),
               static_cast<std::uint16_t>(y), false});
    right = std::max(right, xs[k] + kCharacterWidth * static_cast<int>(text.size()));
  }
  return right;
}

// The words of a long text decoded for the page, a part of at most a text's
// length at a time, broken at blanks.
std::string DecodedWords(std::string_view words) {
  std::string decoded;
  while (!words.empty()) {
    std::size_t take = std::min(words.size(), Text::kCapacity);
    if (take < words.size()) {
      const std::size_t blank = words.substr(0, take).rfind(' ');
      if (blank != std::string_view::npos && blank > 0) take = blank;
    }
    decoded += DecodePlainText(Text(words.substr(0, take))).view();
    words.remove_prefix(take);
  }
  return decoded;
}

// The lines under the last staff: the verses no staff had room for, verse by
// verse, then the W: lines, then the credit lines the top of the page had no
// room for, an empty line between each group.
std::vector<std::string> WordsAfterTune(const SongWords& words) {
  std::vector<WordsLine> later = words.later_verses;
  std::stable_sort(later.begin(), later.end(),
                   [](const WordsLine& a, const WordsLine& b) { return a.verse < b.verse; });
  std::vector<std::string> lines;
  for (std::size_t k = 0; k < later.size(); ++k) {
    if (k > 0 && later[k].verse != later[k - 1].verse) lines.emplace_back();
    lines.push_back(later[k].text);
  }
  if (!later.empty() && !words.words_lines.empty()) lines.emplace_back();
  for (const WordsLine& line : words.words_lines) lines.push_back(line.text);
  if (!lines.empty() && !words.credit_lines.empty()) lines.emplace_back();
  lines.insert(lines.end(), words.credit_lines.begin(), words.credit_lines.end());
  return lines;
}

void PlaceWordsAfterTune(StaffDraft& draft, const SongWords& song, unsigned& counter, int& room, int top) {
  int y = top;
  for (const std::string& words : WordsAfterTune(song)) {
    for (const Text& line : BrokenAtBlanks(DecodedWords(words), kWordsLineCharacters)) {
      if (!line.empty()) {
        if (PiecesOf(line) > room) return;
        room -= PiecesOf(line);
        SplitText(draft, counter, line,
                  {text_style::kAnnotation, kCharacterWidth, static_cast<std::uint16_t>(kWordsLeftX),
                   static_cast<std::uint16_t>(y), false});
      }
      y += kWordsLineHeight;
    }
  }
}

}  // namespace

void MakeRoomForWords(StaffDraft& draft, std::uint16_t baseline, std::vector<StaffSyllable> syllables, unsigned count) {
  if (syllables.empty() || count > kMaxObjects) return;
  RaiseMarksAboveStaff(draft, baseline, count);
  std::stable_sort(syllables.begin(), syllables.end(),
                   [](const StaffSyllable& a, const StaffSyllable& b) { return a.note_index < b.note_index; });
  // The note and half width of the syllable last met in each verse.
  struct Last {
    unsigned note = 0;
    int half_width = 0;
  };
  std::vector<Last> last(kMaxVerses + 1);
  for (std::size_t k = 0; k < syllables.size();) {
    const unsigned note = syllables[k].note_index;
    std::size_t end = k;
    int distance = 0;
    for (; end < syllables.size() && syllables[end].note_index == note; ++end) {
      const Last& before = last[syllables[end].verse];
      if (before.note == 0) continue;
      const int needed = before.half_width + HalfWidth(syllables[end]) + kWordsGap;
      distance = std::max(distance, needed - (SignedX(draft, note) - SignedX(draft, before.note)));
    }
    if (distance > 0 && SignedX(draft, count) + distance <= kFarthestX) {
      // Everything after the note before moves: bar lines, rests, grace
      // notes, accidentals and annotations go with the note they stand before.
      MoveMusicRight(draft, count, SignedX(draft, PreviousNote(draft, note)), distance);
    }
    for (; k < end; ++k) last[syllables[k].verse] = {note, HalfWidth(syllables[k])};
  }
}

unsigned PlaceWords(StaffDraft& draft, const StaffPlace& place, SongWords& song, unsigned count) {
  std::vector<StaffSyllable>& syllables = song.syllables;
  const bool last_staff = place.last;
  if (syllables.empty() && !last_staff) return count;
  SortSyllables(syllables);
  const int baseline = place.baseline;
  const int lowest = LowestReach(draft, baseline, count);
  const int texts_below = baseline + page::kStaffSpacing - page::kAnnotationRise;
  // The verses go below the lowest notes, one text line each; the staff below
  // stands as much lower as they need.
  const int first_row = std::max(baseline + kWordsTop, lowest + kWordsClearance);
  int room = static_cast<int>(kMaxObjects) - static_cast<int>(count);
  unsigned counter = count + 1;
  int next_row = first_row;
  // Once a verse has no room among the staff's objects, the verses after it
  // have none either: they go after the tune.
  bool placing = true;
  for (std::size_t k = 0; k < syllables.size();) {
    std::size_t end = k;
    int pieces = 0;
    for (; end < syllables.size() && syllables[end].verse == syllables[k].verse; ++end) {
      const Text shown = ShownSyllable(syllables[end]);
      if (!shown.empty()) pieces += PiecesOf(shown);
    }
    const std::span<const StaffSyllable> verse(syllables.data() + k, end - k);
    placing = placing && pieces <= room;
    if (placing) {
      DrawStaffUnderWords(draft, PlaceVerse(draft, counter, verse, next_row));
      room -= pieces;
      next_row += kWordsLineHeight;
    } else {
      AddLaterVerse(song, verse.front().verse, JoinedWords(verse));
    }
    k = end;
  }
  syllables.clear();
  if (last_staff) {
    const int top = std::max({texts_below + kWordsLineHeight, next_row + kWordsLineHeight, lowest + kWordsLineHeight});
    PlaceWordsAfterTune(draft, song, counter, room, top);
  }
  return counter - 1;
}

}  // namespace stavix
