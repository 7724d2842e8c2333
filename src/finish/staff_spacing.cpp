#include "finish/staff_spacing.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/page_geometry.h"

namespace stavix {

namespace {

// The room something on the page takes, left and top inclusive, right and
// bottom not, as a distance from its staff's baseline in y.
struct Ink {
  int left;
  int top;
  int right;
  int bottom;
  bool text;
};

// The parts of a note drawn around its head's y: the head, its stem (a beam
// or a flag past the first lengthens it) and a rest's glyph.
constexpr int kHeadWidth = 9;
constexpr int kHeadHalfHeight = 4;
constexpr int kStemLength = 20;
constexpr int kFlagStep = 5;
constexpr int kGraceStemLength = 12;
constexpr int kStemWidth = 2;
constexpr int kRestHalfHeight = 8;
// An accidental stands before its note, higher than it reaches down.
constexpr int kAccidentalWidth = 7;
constexpr int kAccidentalAbove = 9;
constexpr int kAccidentalBelow = 7;
constexpr int kSymbolWidth = 10;
constexpr int kSymbolHalfHeight = 6;
constexpr int kCurveHalfWidth = 4;
// A note head above or below the staff stands on ledger lines, a little
// wider than the head, one a staff space apart from the staff's outer line.
constexpr int kLedgerReach = 3;
constexpr int kStaffSpace = 2 * page::kStepHeight;
constexpr int kFirstLedgerY = page::kStaffHalfHeight + kStaffSpace;
// Texts may touch each other's edges, as the verses of a staff do the chord
// names of the staff below; a text keeps this much from the music.
constexpr int kMusicGap = 1;
// The music of two staves keeps a staff space apart.
constexpr int kMusicSpacingGap = kStaffSpace;
constexpr int kFarthestY = 30000;

void AddNote(std::vector<Ink>& ink, const NwObject& object, const NwNote& note, int x, int y) {
  if (object.IsRest()) {
    ink.push_back({x, y - kRestHalfHeight, x + kHeadWidth, y + kRestHalfHeight, false});
    return;
  }
  ink.push_back({x, y - kHeadHalfHeight, x + kHeadWidth, y + kHeadHalfHeight, false});
  if (y >= kFirstLedgerY) {
    const int lowest = y - y % kStaffSpace;
    ink.push_back({x - kLedgerReach, kFirstLedgerY, x + kHeadWidth + kLedgerReach, lowest + 1, false});
  } else if (y <= -kFirstLedgerY) {
    const int highest = y - y % kStaffSpace;  // rounds towards the staff
    ink.push_back({x - kLedgerReach, highest, x + kHeadWidth + kLedgerReach, -kFirstLedgerY + 1, false});
  }
  if (note.value_code == 0 || note.value_code == 1) return;  // double whole and whole notes have no stem
  const int length = note.grace ? kGraceStemLength : kStemLength + kFlagStep * std::max(0, note.value_code - 4);
  if (note.stem_down) {
    ink.push_back({x, y, x + kStemWidth, y + length, false});
  } else {
    ink.push_back({x + kHeadWidth - kStemWidth, y - length, x + kHeadWidth, y, false});
  }
}

// The room the object takes, as a distance from the baseline in y.
void AddInk(std::vector<Ink>& ink, const NwObject& object, int baseline) {
  const int x = object.signed_x();
  const int y = object.signed_y() - baseline;
  if (const NwText* text = object.As<NwText>()) {
    const std::string_view characters = text->view();
    if (characters.find_first_not_of(' ') == std::string_view::npos) return;
    const TextRoom room = TextRoomOf(text->style);
    ink.push_back({x, y, x + room.advance * static_cast<int>(characters.size()), y + room.height, true});
  } else if (const NwNote* note = object.As<NwNote>()) {
    AddNote(ink, object, *note, x, y);
  } else if (object.As<NwAccidental>() != nullptr) {
    ink.push_back({x, y - kAccidentalAbove, x + kAccidentalWidth, y + kAccidentalBelow, false});
  } else if (const NwLine* line = object.As<NwLine>()) {
    ink.push_back({std::min(x, x + line->dx), std::min(y, y + line->dy), std::max(x, x + line->dx) + 1,
                   std::max(y, y + line->dy) + 1, false});
  } else if (const NwCurvePoint* point = object.As<NwCurvePoint>()) {
    ink.push_back({x - kCurveHalfWidth, static_cast<std::int16_t>(point->top) - baseline, x + kCurveHalfWidth,
                   static_cast<std::int16_t>(point->bottom) - baseline, false});
  } else if (object.As<NwSymbol>() != nullptr) {
    ink.push_back({x, y - kSymbolHalfHeight, x + kSymbolWidth, y + kSymbolHalfHeight, false});
  }
}

// The staff's five lines.
Ink StaffLines(int end_x) { return {page::kClefX, -page::kStaffHalfHeight, end_x, page::kStaffHalfHeight + 1, false}; }

// What the staff shows, by the room each object takes, with the staff's five lines.
std::vector<Ink> InkOf(const NwStaff& staff) {
  std::vector<Ink> ink;
  ink.reserve(staff.objects.size() + 1);
  ink.push_back(StaffLines(staff.end_x));
  for (const NwObject& object : staff.objects) AddInk(ink, object, staff.baseline);
  return ink;
}

// How far `lower` must move down for nothing it shows to touch what `upper`
// shows: texts may touch each other's edges, the music keeps a gap from
// texts and music (very low notes of one staff over very high notes or their
// marks of the next); 0 when they keep clear already.
int Clearance(const std::vector<Ink>& upper, const std::vector<Ink>& lower) {
  // Most staves are far enough apart whatever stands where: the lowest ink of
  // the one against the highest of the other, at the widest gap two things
  // keep, tells without pairing them.
  int lowest = -kFarthestY;
  int highest = kFarthestY;
  for (const Ink& a : upper) lowest = std::max(lowest, a.bottom);
  for (const Ink& b : lower) highest = std::min(highest, b.top);
  if (lowest + kMusicSpacingGap - highest <= page::kStaffSpacing) return 0;
  int needed = 0;
  for (const Ink& a : upper) {
    for (const Ink& b : lower) {
      if (a.left >= b.right || b.left >= a.right) continue;
      const int gap = a.text && b.text ? 0 : (a.text || b.text ? kMusicGap : kMusicSpacingGap);
      needed = std::max(needed, a.bottom + gap - b.top);
    }
  }
  return needed;
}

}  // namespace

int StaffDistance(const NwStaff& above, const NwStaff& below) {
  return std::max(page::kStaffSpacing, Clearance(InkOf(above), InkOf(below)));
}

// Between two systems: a third of the staff spacing more than between two staves.
constexpr int kSystemGap = page::kStaffSpacing / 3;

int SystemDistance(const NwStaff& above, const NwStaff& below) { return StaffDistance(above, below) + kSystemGap; }

namespace {

bool Touches(const Ink& header, const Ink& ink, int drop) {
  const int gap = ink.text ? 0 : kMusicGap;
  return header.left < ink.right && ink.left < header.right && ink.top + drop < header.bottom + gap &&
         header.top < ink.bottom + drop;
}

// The page's top texts of the first staff, and which of its objects stay
// with them: the texts that went above the credit lines (stacked over them)
// and touch none.
struct PageTop {
  std::vector<Ink> header;
  std::vector<Ink> staff{};
  std::vector<bool> stays;  // by index
};

PageTop PageTopOf(const StaffDraft& draft, int baseline, unsigned count) {
  PageTop top;
  const unsigned last = std::min(count, kMaxObjects);
  top.stays.assign(last + 1, false);
  std::vector<std::pair<unsigned, Ink>> others;
  std::vector<Ink> ink;
  for (unsigned j = 1; j <= last; ++j) {
    ink.clear();
    AddInk(ink, ObjectAt(draft, j), baseline);
    if (SideAt(draft, j).page_header) {
      top.stays[j] = true;
      for (const Ink& i : ink) {
        if (i.text) top.header.push_back(i);  // an accent mark stands over its title
      }
    } else {
      for (const Ink& i : ink) others.emplace_back(j, i);
    }
  }
  int header_bottom = -kFarthestY;
  for (const Ink& h : top.header) header_bottom = std::max(header_bottom, h.bottom);
  for (const auto& [j, object_ink] : others) {
    const Ink& ink = object_ink;  // a lambda takes no structured binding in older compilers
    const bool clear =
        std::none_of(top.header.begin(), top.header.end(), [&](const Ink& h) { return Touches(h, ink, 0); });
    if (ink.text && ink.bottom <= header_bottom && clear) top.stays[j] = true;
  }
  // The tempo mark's note stays with its text.
  for (unsigned j = 1; j < last; ++j) {
    if (ObjectAt(draft, j).As<NwSymbol>() != nullptr && SideAt(draft, j).fixed && top.stays[j + 1] &&
        !SideAt(draft, j + 1).page_header && ObjectKind(draft, j + 1) == kind::kText) {
      top.stays[j] = true;
    }
  }
  top.staff.push_back(StaffLines(draft.end_x));
  for (const auto& [j, object_ink] : others) {
    if (!top.stays[j]) top.staff.push_back(object_ink);
  }
  return top;
}

}  // namespace

int PageHeaderDrop(const StaffDraft& draft, std::uint16_t baseline, unsigned count) {
  const PageTop top = PageTopOf(draft, baseline, count);
  // What touches a text of the page's top moves down, and the staff with it,
  // until nothing does.
  int drop = 0;
  for (bool touching = true; touching;) {
    touching = false;
    for (const Ink& a : top.header) {
      for (const Ink& b : top.staff) {
        if (!Touches(a, b, drop)) continue;
        drop = a.bottom + (b.text ? 0 : kMusicGap) - b.top;
        touching = true;
      }
    }
  }
  return drop;
}

void MoveStaffBelowPageHeader(StaffDraft& draft, std::uint16_t baseline, unsigned count, int distance) {
  if (distance == 0) return;
  const PageTop top = PageTopOf(draft, baseline, count);
  for (unsigned j = 1; j <= std::min(count, kMaxObjects); ++j) {
    if (top.stays[j]) continue;
    NwObject& object = *MutableObjectAt(draft, j);
    object.y = static_cast<std::uint16_t>((object.signed_y() + distance) & 0xFFFF);
    if (NwCurvePoint* point = object.As<NwCurvePoint>()) {
      point->top = static_cast<std::uint16_t>(point->top + distance);
      point->bottom = static_cast<std::uint16_t>(point->bottom + distance);
    }
  }
}

void MoveStaffDown(NwStaff& staff, int distance) {
  staff.baseline = static_cast<std::uint16_t>(staff.baseline + distance);
  for (NwObject& object : staff.objects) {
    object.y = static_cast<std::uint16_t>((object.signed_y() + distance) & 0xFFFF);
    if (NwCurvePoint* point = object.As<NwCurvePoint>()) {
      point->top = static_cast<std::uint16_t>(point->top + distance);
      point->bottom = static_cast<std::uint16_t>(point->bottom + distance);
    }
  }
}

}  // namespace stavix
