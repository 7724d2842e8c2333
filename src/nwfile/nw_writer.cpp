/*
 * Lays the whole page model out in memory as records of equal size and hands the bytes to a sink,
 * or returns them. Sizes are added up first, then the header, the staff records and the objects
 * are put down in file order through one moving position. Fields a record does not use stay 0,
 * since each record starts zeroed and its content fills in just its own bytes.
 */
#include "nwfile/nw_writer.h"

#include <algorithm>
#include <span>
#include <variant>

#include "nwfile/record_layout.h"

namespace stavix {

namespace {

// The parameters of each kind, from byte 8 of the record on.
struct Parameters {
  // Refers to the caller's record, so the overloads write straight into it. std::visit needs an
  // overload for each content type, which makes a new one fail to compile until it is handled
  // here.
  Record& record;

  // Keeps the low 8 bits, so negative values are stored in two's complement: -3 becomes 253, which
  // the reader turns back into -3.
  void Byte(int at, int value) const { record[static_cast<std::size_t>(at)] = static_cast<std::uint8_t>(value & 0xFF); }

  void operator()(const NwClef& clef) const { Byte(offset::kClefType, clef.type); }
  void operator()(const NwKeySignature& key) const { Byte(offset::kSharps, key.sharps); }
  // Has no parameters; the glyph in the common part tells which number is drawn.
  void operator()(const NwTimeNumber&) const {}
  void operator()(const NwTimeSymbol& symbol) const { Byte(offset::kCutFlag, symbol.cut ? 1 : 0); }
  void operator()(const NwBarLine& bar) const { Byte(offset::kBarStyle, bar.style); }
  void operator()(const NwNote& note) const {
    Byte(offset::kValueCode, note.value_code);
    Byte(offset::kStaffPosition, note.staff_position);
    Byte(offset::kDots, note.dots);
    Byte(offset::kStemDown, note.stem_down ? 1 : 0);
    Byte(offset::kPreviousBeam, note.previous_beam);
    Byte(offset::kNextBeam, note.next_beam);
    Byte(offset::kRestFlag, note.rest ? 1 : 0);
    Byte(offset::kStaccato, note.staccato ? 1 : 0);
    Byte(offset::kGraceFlag, note.grace ? 1 : 0);
  }
  void operator()(const NwAccidental& accidental) const {
    Byte(offset::kAccidentalPosition, accidental.staff_position);
    Byte(offset::kAccidentalValue, accidental.value);
    Byte(offset::kAccidentalGrace, accidental.grace ? 1 : 0);
  }
  void operator()(const NwText& text) const {
    Byte(offset::kTextStyle, text.style);
    Byte(offset::kCharacterCount, text.length);
    // Copies just the characters in use. The bytes after them stay 0, as CheckNwFile demands.
    const std::string_view characters = text.view();
    std::copy(characters.begin(), characters.end(), record.begin() + offset::kCharacters);
  }
  void operator()(const NwLine& line) const {
    WriteWord(record, offset::kDx, line.dx);
    WriteWord(record, offset::kDy, line.dy);
  }
  void operator()(const NwCurvePoint& point) const {
    Byte(offset::kCurveFlag, 1);
    Byte(offset::kCurveNext, point.next);
    Byte(offset::kCurvePrevious, point.previous);
    WriteWord(record, offset::kCurveTop, point.top);
    WriteWord(record, offset::kCurveBottom, point.bottom);
  }
  void operator()(const NwSymbol&) const {}
  void operator()(const NwOtherKind& other) const {
    // Puts back the bytes the reader kept, so an object of unknown kind survives reading and
    // writing unchanged.
    std::copy(other.parameters.begin(), other.parameters.end(), record.begin() + offset::kParameters);
  }
};

// Both `staff` and `index` count from 1 and must fit a byte, so 255 is the highest either can
// name.
Record ObjectRecord(const NwObject& object, std::size_t staff, std::size_t index) {
  Record record{};
  record[offset::kStaff] = static_cast<std::uint8_t>(staff);
  record[offset::kIndex] = static_cast<std::uint8_t>(index);
  WriteWord(record, offset::kX, object.x);
  WriteWord(record, offset::kY, object.y);
  record[offset::kGlyph] = object.glyph;
  record[offset::kKind] = object.kind();
  std::visit(Parameters{record}, object.content);
  return record;
}

Record StaffRecord(const NwStaff& staff) {
  Record record{};
  WriteWord(record, staff_offset::kBaseline, staff.baseline);
  // Both neighbouring words are derived here, not held in the model: a baseline of 300 gives 318
  // and 276.
  WriteWord(record, staff_offset::kBelowBaseline, staff.baseline + kBelowBaselineDistance);
  WriteWord(record, staff_offset::kAboveBaseline, staff.baseline - kAboveBaselineDistance);
  record[staff_offset::kObjectCount] = static_cast<std::uint8_t>(staff.objects.size());
  WriteWord(record, staff_offset::kFixedWord, kStaffFixedWord);
  WriteWord(record, staff_offset::kEndX, staff.end_x);
  return record;
}

// The file's bytes with the two offsets that divide them into header, staff table and objects.
struct Layout {
  std::vector<std::uint8_t> bytes;
  std::size_t table_start = 0;
  std::size_t objects_start = 0;
};

// The file's bytes: the header, then the staff records, then each staff's
// objects, record after record.
Layout Lay(const NwFile& file) {
  std::size_t objects = 0;
  for (const NwStaff& staff : file.staves) objects += staff.objects.size();
  Layout layout;
  layout.table_start = kRecordSize;
  layout.objects_start = kRecordSize * (1 + file.staves.size());
  // Sized once for all records, so `put` can copy into place without growing the vector.
  layout.bytes.resize(layout.objects_start + kRecordSize * objects);
  std::size_t at = 0;
  const auto put = [&](const Record& record) {
    std::copy(record.begin(), record.end(), layout.bytes.begin() + static_cast<std::ptrdiff_t>(at));
    at += kRecordSize;
  };
  Record header{};
  std::copy(kNwHeader.begin(), kNwHeader.end(), header.begin());
  // Must come after the copy, which would otherwise overwrite the count in byte 0.
  header[header_offset::kStaffCount] = static_cast<std::uint8_t>(file.staves.size());
  put(header);
  for (const NwStaff& staff : file.staves) put(StaffRecord(staff));
  for (std::size_t k = 0; k < file.staves.size(); ++k) {
    const std::vector<NwObject>& staff_objects = file.staves[k].objects;
    // Numbers start at 1 because a link of 0 stands for no neighbour.
    for (std::size_t i = 0; i < staff_objects.size(); ++i) put(ObjectRecord(staff_objects[i], k + 1, i + 1));
  }
  return layout;
}

}  // namespace

// Writes in three steps so that a failure can be traced to its part. It stops at the first failed
// write, and parts written before that remain in the sink.
std::optional<NwFilePart> WriteNwFile(const NwFile& file, OutputSink& output) {
  const Layout layout = Lay(file);
  const std::span<const std::uint8_t> bytes = layout.bytes;
  if (!output.Write(bytes.first(layout.table_start))) return NwFilePart::kHeader;
  if (!output.Write(bytes.subspan(layout.table_start, layout.objects_start - layout.table_start))) {
    return NwFilePart::kStaffTable;
  }
  if (!output.Write(bytes.subspan(layout.objects_start))) return NwFilePart::kObjects;
  return std::nullopt;
}

std::vector<std::uint8_t> NwFileBytes(const NwFile& file) { return Lay(file).bytes; }

}  // namespace stavix
