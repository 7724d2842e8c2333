#include "core/page_reading.h"

#include "core/page_geometry.h"

namespace stavix {

std::vector<WholeText> WholeTexts(const NwStaff& staff) {
  std::vector<WholeText> texts;
  const NwText* previous = nullptr;
  const NwObject* previous_object = nullptr;
  for (std::size_t k = 0; k < staff.objects.size(); ++k) {
    const NwObject& o = staff.objects[k];
    const NwText* piece = o.As<NwText>();
    if (piece == nullptr) {
      previous = nullptr;
      continue;
    }
    const bool goes_on = previous != nullptr && previous->length == kTextPieceLength &&
                         previous->style == piece->style && previous_object->y == o.y;
    if (!goes_on) texts.push_back({"", piece->style, o.signed_y(), o.signed_x(), 0, static_cast<unsigned>(k + 1)});
    texts.back().characters += piece->view();
    texts.back().right = o.signed_x() + static_cast<int>(piece->view().size()) * TextRoomOf(piece->style).advance;
    previous = piece;
    previous_object = &o;
  }
  return texts;
}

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
  int last_note_x = -0x8000;
  std::size_t run = 0;  // where the naturals right before the object being read begin
  for (std::size_t k = 0; k < staff.objects.size(); ++k) {
    const NwObject& o = staff.objects[k];
    if (const NwAccidental* accidental = o.As<NwAccidental>();
        accidental != nullptr && accidental->value == 0 && o.signed_x() > last_note_x) {
      continue;
    }
    if (o.As<NwKeySignature>() != nullptr) {
      for (std::size_t n = run; n < k; ++n) cancelling[n] = true;
    }
    if (o.As<NwNote>() != nullptr) last_note_x = o.signed_x();
    run = k + 1;
  }
  return cancelling;
}

}  // namespace stavix
