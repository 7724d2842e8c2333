#include "support/record_view.h"

#include <algorithm>
#include <vector>

#include "core/staff_draft.h"
#include "nwfile/nw_writer.h"

namespace stavix::testing {

std::string RecordView::text() const {
  const std::size_t count = std::min<std::size_t>(at(offset::kCharacterCount), kTextPieceLength);
  return std::string(reinterpret_cast<const char*>(bytes.data() + offset::kCharacters), count);
}

RecordView RecordOf(const NwObject& object, unsigned staff, unsigned index) {
  NwFile file;
  file.staves.push_back({0, 0, {object}});
  const std::vector<std::uint8_t> bytes = NwFileBytes(file);
  RecordView view;
  std::copy(bytes.end() - kRecordSize, bytes.end(), view.bytes.begin());
  view.bytes[offset::kStaff] = static_cast<std::uint8_t>(staff);
  view.bytes[offset::kIndex] = static_cast<std::uint8_t>(index);
  return view;
}

std::vector<RecordView> Records(const NwStaff& staff, unsigned staff_number) {
  std::vector<RecordView> records;
  for (std::size_t k = 0; k < staff.objects.size(); ++k) {
    records.push_back(RecordOf(staff.objects[k], staff_number, static_cast<unsigned>(k + 1)));
  }
  return records;
}

RecordView RecordIn(const NwStaff& staff, unsigned index, unsigned staff_number) {
  const NwObject* object = staff.object(index);
  return object != nullptr ? RecordOf(*object, staff_number, index) : RecordView{};
}

RecordView RecordAt(const ConversionState& state, unsigned index) {
  return RecordOf(ObjectAt(state.draft, index), state.scan.current_staff, index);
}

}  // namespace stavix::testing
