/*
 * Derives musical groupings from the finished page model without changing it. Staves are grouped
 * into systems by their voice names and bar lines, and that grouping gives the reading order of
 * the voices. Within a staff, texts, curves and cancelling naturals are found from object order,
 * links and positions, so the order of the objects matters.
 */
#include "core/page_reading.h"

#include <algorithm>

#include "core/page_geometry.h"

namespace stavix {

namespace {

// The name of a voice at the left of its staff, above its top line.
bool ShowsVoiceName(const NwStaff& staff) {
  return std::any_of(staff.objects.begin(), staff.objects.end(), [&](const NwObject& o) {
    const NwText* text = o.As<NwText>();
    return text != nullptr && text->style == text_style::kAnnotation && o.x == page::kClefX &&
           o.signed_y() < staff.baseline;
  });
}

// The x of the bar lines after the staff's first note or rest (one before
// it opens the music, where one voice may show it and another not).
std::vector<int> BarLineXs(const NwStaff& staff) {
  std::vector<int> xs;
  bool music = false;
  for (const NwObject& o : staff.objects) {
    // Stays true from the first note or rest on, so that bar lines before it are left out.
    music = music || o.kind() == kind::kNote;
    if (music && o.kind() == kind::kBarLine) xs.push_back(o.signed_x());
  }
  return xs;
}

}  // namespace

std::size_t StavesPerSystem(const NwFile& file) {
  if (file.staves.empty() || !ShowsVoiceName(file.staves[0])) return 1;
  const std::vector<int> bars = BarLineXs(file.staves[0]);
  std::size_t count = 1;
  // The bar lines must match the first staff's exactly, in number and in x; one differing staff
  // ends the system.
  while (count < file.staves.size() && ShowsVoiceName(file.staves[count]) && BarLineXs(file.staves[count]) == bars) {
    ++count;
  }
  // Six staves with a count of 4 do not divide evenly, so the page is read as one staff per
  // system.
  return file.staves.size() % count == 0 ? count : 1;
}

std::vector<std::size_t> VoiceReadingOrder(const NwFile& file) {
  const std::size_t per_system = StavesPerSystem(file);
  std::vector<std::size_t> order;
  for (std::size_t voice = 0; voice < per_system; ++voice) {
    // With six staves and two per system the order is 0, 2, 4, 1, 3, 5.
    for (std::size_t k = voice; k < file.staves.size(); k += per_system) order.push_back(k);
  }
  return order;
}

std::vector<WholeText> WholeTexts(const NwStaff& staff) {
  std::vector<WholeText> texts;
  const NwText* previous = nullptr;
  const NwObject* previous_object = nullptr;
  for (std::size_t k = 0; k < staff.objects.size(); ++k) {
    const NwObject& o = staff.objects[k];
    const NwText* piece = o.As<NwText>();
    if (piece == nullptr) {
      // An object of another kind between two pieces ends the text, even when the first piece is
      // full.
      previous = nullptr;
      continue;
    }
    // A text of 30 characters comes as pieces of 12, 12 and 6; the short piece ends it. A text of
    // exactly 12 is joined with a following piece of the same style and y.
    const bool goes_on = previous != nullptr && previous->length == kTextPieceLength &&
                         previous->style == piece->style && previous_object->y == o.y;
    if (!goes_on) texts.push_back({"", piece->style, o.signed_y(), o.signed_x(), 0, static_cast<unsigned>(k + 1)});
    texts.back().characters += piece->view();
    // Measured from the latest piece's own x: five annotation characters at x 100 end at 130.
    texts.back().right = o.signed_x() + static_cast<int>(piece->view().size()) * TextRoomOf(piece->style).advance;
    previous = piece;
    previous_object = &o;
  }
  return texts;
}

// The first object must hold a curve point, since its link is read unchecked; Curves makes sure of
// that. The limit of three also stops links that run in a circle.
std::vector<const NwObject*> CurveFrom(const NwStaff& staff, const NwObject& first) {
  std::vector<const NwObject*> points{&first};
  while (points.size() < 3) {
    const NwObject* next = staff.object(points.back()->As<NwCurvePoint>()->next);
    if (next == nullptr || next->As<NwCurvePoint>() == nullptr) break;
    points.push_back(next);
  }
  return points;
}

std::vector<std::vector<const NwObject*>> Curves(const NwStaff& staff) {
  std::vector<std::vector<const NwObject*>> curves;
  for (const NwObject& o : staff.objects) {
    const NwCurvePoint* point = o.As<NwCurvePoint>();
    if (point != nullptr && point->previous == 0) curves.push_back(CurveFrom(staff, o));
  }
  return curves;
}

std::vector<bool> CancellingNaturals(const NwStaff& staff) {
  std::vector<bool> cancelling(staff.objects.size(), false);
  // Lowest 16-bit x, so that naturals before the first note can count too.
  int last_note_x = -0x8000;
  std::size_t run = 0;  // where the naturals right before the object being read begin
  for (std::size_t k = 0; k < staff.objects.size(); ++k) {
    const NwObject& o = staff.objects[k];
    // A natural right of the last note or rest extends the run, leaving its start where it is. One
    // at or left of that x falls through and ends the run.
    if (const NwAccidental* accidental = o.As<NwAccidental>();
        accidental != nullptr && accidental->value == 0 && o.signed_x() > last_note_x) {
      continue;
    }
    if (o.As<NwKeySignature>() != nullptr) {
      for (std::size_t n = run; n < k; ++n) cancelling[n] = true;
    }
    if (o.As<NwNote>() != nullptr) last_note_x = o.signed_x();
    // Any other object starts a new run behind it. With a note at 0, naturals at 1 and 2 and a key
    // signature at 3, the run begins at 1 and places 1 and 2 are marked.
    run = k + 1;
  }
  return cancelling;
}

}  // namespace stavix
