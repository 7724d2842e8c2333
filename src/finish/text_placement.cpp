#include "finish/text_placement.h"

#include <algorithm>
#include <vector>

#include "core/staff_draft.h"

namespace stavix {

namespace {

// A text's room on the page, left and top inclusive, right and bottom not.
struct Box {
  int left;
  int top;
  int right;
  int bottom;
};

bool Overlap(const Box& a, const Box& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Carried texts keep half a character of their style from their neighbours'
// sides, so that two chord names never read as one.
constexpr int kSideGap = 3;

const NwText& PieceAt(const StaffDraft& draft, unsigned index) { return *FieldsAt<NwText>(draft, index); }

std::size_t CharacterCount(const StaffDraft& draft, unsigned index) { return PieceAt(draft, index).view().size(); }

bool IsBlankPiece(const StaffDraft& draft, unsigned index) {
  const std::string_view characters = PieceAt(draft, index).view();
  return std::all_of(characters.begin(), characters.end(), [](char c) { return c == ' '; });
}

Box PieceBox(const StaffDraft& draft, unsigned index) {
  const TextRoom room = TextRoomOf(PieceAt(draft, index).style);
  const int x = SignedX(draft, index);
  const int y = SignedY(draft, index);
  return {x, y, x + room.advance * static_cast<int>(CharacterCount(draft, index)), y + room.height};
}

// How far under its notes a text under the staff starts: below each note
// head in its width, and below the stem of a note whose stem points down.
constexpr int kHeadDepth = 4;
constexpr int kStemDepth = 20;
constexpr int kUnderNotesGap = 2;

int LowestMusicUnder(const StaffDraft& draft, unsigned last, int left, int right) {
  int lowest = 0;
  for (unsigned j = 1; j <= last; ++j) {
    const NwObject& object = ObjectAt(draft, j);
    const NwNote* note = object.As<NwNote>();
    if (note == nullptr) continue;
    const int x = object.signed_x();
    // A head drawn from x to x + 8, with a margin on both sides.
    if (x + 2 * kHeadDepth + kSideGap < left || x - kSideGap > right) continue;
    const bool stem_down = object.IsNoteHead() && note->stem_down && !note->grace;
    lowest = std::max(lowest, object.signed_y() + (stem_down ? kStemDepth : kHeadDepth));
  }
  return lowest;
}

// Whether the box overprints a text placed before, or comes closer to its sides than the gap.
bool Crowds(const Box& box, const Box& other) {
  return Overlap(box, {other.left - kSideGap, other.top, other.right + kSideGap, other.bottom});
}

bool OverlapsAny(const Box& box, const std::vector<Box>& placed) {
  return std::any_of(placed.begin(), placed.end(), [&](const Box& other) { return Crowds(box, other); });
}

// The box moved up past every text it would overprint (down, under the staff).
Box Stacked(Box box, bool below, const std::vector<Box>& placed) {
  const int height = box.bottom - box.top;
  for (bool moved = true; moved;) {
    moved = false;
    for (const Box& other : placed) {
      if (!Crowds(box, other)) continue;
      const int y = below ? other.bottom : other.top - height;
      box = {box.left, y, box.right, y + height};
      moved = true;
    }
  }
  return box;
}

// The pieces of one carried text: its first piece and the count of pieces.
struct CarriedText {
  unsigned first;
  unsigned pieces;
  std::uint8_t place;
};

}  // namespace

void PlaceCarriedTexts(StaffDraft& draft, std::uint16_t baseline, unsigned count) {
  const unsigned last = std::min(count, kMaxObjects);
  std::vector<Box> placed;
  std::vector<CarriedText> carried;
  placed.reserve(last);  // each text of the staff is placed once
  carried.reserve(last);
  for (unsigned j = 1; j <= last; ++j) {
    if (ObjectKind(draft, j) != kind::kText) continue;
    const std::uint8_t place = SideAt(draft, j).text_place;
    if (place == text_place::kAbove || place == text_place::kBelow || place == text_place::kLabel) {
      carried.push_back({j, 1, place});
    } else if (place == text_place::kContinued && !carried.empty() &&
               carried.back().first + carried.back().pieces == j) {
      ++carried.back().pieces;
    } else if (!IsBlankPiece(draft, j)) {
      placed.push_back(PieceBox(draft, j));
    }
  }
  const int staff_end = draft.end_x;
  // Labels (of parts and voices) go where the texts of the music leave room.
  std::stable_partition(carried.begin(), carried.end(),
                        [](const CarriedText& text) { return text.place != text_place::kLabel; });
  for (const CarriedText& text : carried) {
    const TextRoom room = TextRoomOf(PieceAt(draft, text.first).style);
    int width = 0;
    bool blank = true;
    for (unsigned k = 0; k < text.pieces; ++k) {
      width += room.advance * static_cast<int>(CharacterCount(draft, text.first + k));
      blank = blank && IsBlankPiece(draft, text.first + k);
    }
    if (blank) continue;  // nothing to read, and nothing to make room for
    int x = SignedX(draft, text.first);
    x = std::max(0, std::min(x, staff_end - width));
    int y = SignedY(draft, text.first);
    if (text.place == text_place::kBelow) y = std::max(y, LowestMusicUnder(draft, last, x, x + width) + kUnderNotesGap);
    Box box{x, y, x + width, y + room.height};
    const Box start = box;
    box = Stacked(box, text.place == text_place::kBelow, placed);
    if (box.top < 0) {
      // Above the top of the page there is no room: the first free place
      // between the text's own place and the staff's top line serves.
      const int top_line = baseline - page::kStaffHalfHeight;
      for (int y = start.top; y + room.height <= top_line; ++y) {
        const Box lower{start.left, y, start.right, y + room.height};
        if (!OverlapsAny(lower, placed)) {
          box = lower;
          break;
        }
      }
    }
    if (box.top < 0) box = {box.left, 0, box.right, room.height};
    int piece_x = box.left;
    for (unsigned k = 0; k < text.pieces; ++k) {
      NwObject& piece = *MutableObjectAt(draft, text.first + k);
      piece.x = static_cast<std::uint16_t>(piece_x & 0xFFFF);
      piece.y = static_cast<std::uint16_t>(box.top & 0xFFFF);
      piece_x += room.advance * static_cast<int>(CharacterCount(draft, text.first + k));
    }
    placed.push_back(box);
  }
}

}  // namespace stavix
