/*
 * Decodes the fixed-size records of an NW file into staves of typed objects and, separately, lists
 * where the bytes depart from the format's rules. Both entry points first pass through ReadShape,
 * which proves that the length matches the header and staff table exactly; the later record reads
 * do no bounds checks of their own and rest on that. The reader accepts odd field values as they
 * come, while the checker compares the decoded page with the raw records and reports what it
 * finds.
 */
#include "nwfile/nw_reader.h"

#include <algorithm>
#include <initializer_list>

#include "core/page_geometry.h"
#include "nwfile/record_layout.h"

namespace stavix {

namespace {

// The caller must make sure that a whole record lies at `at`; nothing is tested here.
Record RecordAt(std::span<const std::uint8_t> bytes, std::size_t at) {
  Record record{};
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), kRecordSize, record.begin());
  return record;
}

// Turns a stored byte back into a signed value: 254 becomes -2, as a key signature of two flats is
// held.
std::int8_t Signed(std::uint8_t byte) { return static_cast<std::int8_t>(byte); }

// The kind byte decides how the bytes from 8 on are understood, since the kinds reuse the same
// offsets. Flags are not read alike: stem, grace and cut flags need exactly 1, while the rest and
// staccato flags take any value but 0.
NwContent ReadContent(const Record& r) {
  switch (r[offset::kKind]) {
    case kind::kClef:
      return NwClef{r[offset::kClefType]};
    case kind::kKeySignature:
      return NwKeySignature{Signed(r[offset::kSharps])};
    case kind::kTimeNumber:
      return NwTimeNumber{};
    case kind::kTimeSymbol:
      return NwTimeSymbol{r[offset::kCutFlag] == 1};
    case kind::kBarLine:
      return NwBarLine{r[offset::kBarStyle]};
    case kind::kNote: {
      NwNote note;
      note.value_code = r[offset::kValueCode];
      note.staff_position = Signed(r[offset::kStaffPosition]);
      note.dots = r[offset::kDots];
      note.stem_down = r[offset::kStemDown] == 1;
      note.previous_beam = r[offset::kPreviousBeam];
      note.next_beam = r[offset::kNextBeam];
      note.rest = r[offset::kRestFlag] != 0;
      note.staccato = r[offset::kStaccato] != 0;
      note.grace = r[offset::kGraceFlag] == 1;
      return note;
    }
    case kind::kAccidental:
      return NwAccidental{Signed(r[offset::kAccidentalPosition]), Signed(r[offset::kAccidentalValue]),
                          r[offset::kAccidentalGrace] == 1};
    case kind::kText: {
      NwText text;
      text.style = r[offset::kTextStyle];
      text.length = r[offset::kCharacterCount];
      // All 12 character bytes are copied whatever the count says, which stays inside the record
      // because 10 + 12 is its full 22 bytes. The fill below then clears what lies beyond the
      // text's view.
      std::copy_n(r.begin() + offset::kCharacters, kTextPieceLength, text.characters.begin());
      // Bytes after the characters are not the text's.
      std::fill(text.characters.begin() + static_cast<std::ptrdiff_t>(text.view().size()), text.characters.end(), 0);
      return text;
    }
    case kind::kLine:
      // Words are read unsigned, so the cast brings negative distances back: 65534 becomes -2.
      return NwLine{static_cast<std::int16_t>(ReadWord(r, offset::kDx)),
                    static_cast<std::int16_t>(ReadWord(r, offset::kDy))};
    case kind::kCurvePoint:
      return NwCurvePoint{r[offset::kCurveNext], r[offset::kCurvePrevious], ReadWord(r, offset::kCurveTop),
                          ReadWord(r, offset::kCurveBottom)};
    case kind::kSymbol:
      return NwSymbol{};
    // An unknown kind keeps its kind byte and its raw parameters, so the writer can put the same
    // bytes back and the checker can name the kind.
    default: {
      NwOtherKind other;
      other.kind = r[offset::kKind];
      std::copy(r.begin() + offset::kParameters, r.end(), other.parameters.begin());
      return other;
    }
  }
}

NwObject ReadObject(const Record& r) {
  return {ReadWord(r, offset::kX), ReadWord(r, offset::kY), r[offset::kGlyph], ReadContent(r)};
}

// Where the parts of a file lie, once its header and staff table are known sound.
struct FileShape {
  std::size_t staves = 0;
  std::vector<std::size_t> object_counts;
  // Offset of the first object record, just past the last staff record.
  std::size_t table_end = 0;
};

// The order of the tests matters: each one makes sure of the bytes that the next one reads. The
// first failure fills `error` and ends the reading.
std::optional<FileShape> ReadShape(std::span<const std::uint8_t> bytes, std::string& error) {
  if (bytes.size() > kLargestNwFile) {
    error = "not an NW file: longer than " + std::to_string(kLargestNwFile) + " bytes, the most an NW file holds";
    return std::nullopt;
  }
  if (bytes.size() < kRecordSize) {
    error = "not an NW file: " + std::to_string(bytes.size()) + " bytes, shorter than its 22-byte header";
    return std::nullopt;
  }
  // Byte 0 is left out of the comparison because it holds the staff count, which differs from file
  // to file.
  if (!std::equal(bytes.begin() + 1, bytes.begin() + kRecordSize, kNwHeader.begin() + 1)) {
    error = "not an NW file: its header bytes are not those of an NW file";
    return std::nullopt;
  }
  FileShape shape;
  shape.staves = bytes[header_offset::kStaffCount];
  // The header takes one record and each staff another: 3 staves end the table at 22 * 4 = 88. A
  // count of 0 is accepted and leaves only the header.
  shape.table_end = kRecordSize * (1 + shape.staves);
  if (bytes.size() < shape.table_end) {
    error = "truncated NW file: " + std::to_string(bytes.size()) + " bytes cannot hold the table of " +
            std::to_string(shape.staves) + (shape.staves == 1 ? " staff" : " staves");
    return std::nullopt;
  }
  std::size_t objects = 0;
  for (std::size_t k = 0; k < shape.staves; ++k) {
    shape.object_counts.push_back(bytes[kRecordSize * (1 + k) + staff_offset::kObjectCount]);
    objects += shape.object_counts.back();
  }
  // The length must match exactly, neither short nor long. Two staves with 3 and 5 objects need 66
  // bytes for header and table and 176 for the objects, 242 in all.
  const std::size_t expected = shape.table_end + kRecordSize * objects;
  if (bytes.size() != expected) {
    error = std::string(bytes.size() < expected ? "truncated" : "oversized") +
            " NW file: " + std::to_string(bytes.size()) + " bytes where its staff table announces " +
            std::to_string(expected);
    return std::nullopt;
  }
  return shape;
}

// Staves and objects are counted from 1 in messages, as they are in the records.
std::string StaffName(std::size_t k) { return "staff " + std::to_string(k); }

std::string ObjectName(std::size_t k, unsigned index) { return StaffName(k) + " object " + std::to_string(index); }

// Tells whether a glyph belongs to the kind of object that carries it. The codes are matched per
// kind, so a glyph that is right for a note is still refused on a bar line.
bool KnownGlyph(std::uint8_t object_kind, std::uint8_t glyph_code) {
  auto one_of = [&](std::initializer_list<int> glyphs) {
    return std::find(glyphs.begin(), glyphs.end(), glyph_code) != glyphs.end();
  };
  switch (object_kind) {
    case kind::kClef:
      return glyph_code <= 3;
    case kind::kKeySignature:
    case kind::kText:
    case kind::kLine:
    case kind::kCurvePoint:
      return glyph_code == glyph::kPlain;
    case kind::kTimeNumber:
      return glyph_code >= glyph::kFirstTimeDigit;
    case kind::kTimeSymbol:
      return one_of({glyph::kCommonTime, glyph::kCutTime});
    case kind::kBarLine:
      return glyph_code == glyph::kBarLine;
    case kind::kNote:
      return one_of({glyph::kNoteHead, glyph::kRest});
    case kind::kAccidental:
      return one_of({glyph::kFlat, glyph::kDoubleFlat, glyph::kSharp, glyph::kDoubleSharp, glyph::kNatural});
    case kind::kSymbol:
      // A symbol may also be the note drawn in a tempo mark, so the tempo note table is searched
      // as well.
      return one_of({glyph::kRoll, glyph::kUpBow, glyph::kDownBow}) ||
             std::any_of(std::begin(kTempoNotes), std::end(kTempoNotes),
                         [&](const TempoNote& note) { return note.glyph == glyph_code; });
    // Objects read as NwOtherKind end here and are reported as unknown.
    default:
      return false;
  }
}

// The first staff stands at its place under the page's top or lower (under
// a tall page top), each other at least the staff spacing below the one
// before (lower when the verses or texts between them need the room); the
// two other words follow the baseline.
void CheckStaffRecord(const Record& record, std::size_t k, int baseline_before, std::vector<std::string>& problems) {
  // The previous baseline counts from the second staff on; for the first one the page geometry
  // gives the least value.
  const int read = ReadWord(record, staff_offset::kBaseline);
  const int least = k == 1 ? StaffBaselineOf(1) : baseline_before + page::kStaffSpacing;
  if (read < least) {
    problems.push_back(StaffName(k) + ": record word at " + std::to_string(staff_offset::kBaseline) + " is " +
                       std::to_string(read) + ", expected at least " + std::to_string(least));
  }
  // The dependent words are measured from the larger value. If 90 is read where at least 100 is
  // due, the word below the baseline is expected to be 118, not 108.
  const int baseline = std::max(read, least);
  const std::pair<int, int> words[] = {{staff_offset::kBelowBaseline, baseline + kBelowBaselineDistance},
                                       {staff_offset::kAboveBaseline, baseline - kAboveBaselineDistance},
                                       {staff_offset::kFixedWord, kStaffFixedWord}};
  for (const auto& [at, value] : words) {
    // The expected value is cut to 16 bits, as the writer stores it: a baseline of 10 gives -14
    // for the word above, held as 65522.
    if (ReadWord(record, at) != (value & 0xFFFF)) {
      problems.push_back(StaffName(k) + ": record word at " + std::to_string(at) + " is " +
                         std::to_string(ReadWord(record, at)) + ", expected " + std::to_string(value & 0xFFFF));
    }
  }
  // These are the bytes that no staff field covers; the words at 0, 2, 4, 8 and 10 and the count
  // at 7 take up the others.
  for (int at : {6, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}) {
    if (record[static_cast<std::size_t>(at)] != 0) {
      problems.push_back(StaffName(k) + ": record byte " + std::to_string(at) + " is not 0");
    }
  }
  // Either the full staff end or a value under the short staff limit plus its gap passes. The
  // second comparison is made on the signed value.
  const std::uint16_t end_x = ReadWord(record, staff_offset::kEndX);
  // A staff that keeps its natural spacing (a short last staff, a staff of one
  // bar) ends 2 units after its last object, which lies before the limit.
  if (end_x != page::kStaffEndX &&
      static_cast<std::int16_t>(end_x) >= page::kShortStaffLimit + page::kShortStaffEndGap) {
    problems.push_back(StaffName(k) + ": staff end x " + std::to_string(end_x) + " is not " +
                       std::to_string(page::kStaffEndX));
  }
}

// Needs the raw record beside the decoded object: the staff and index bytes are not kept in the
// model, and decoding has already cleared stray bytes after a text.
void CheckObject(const NwStaff& staff, std::size_t k, const Record& record, unsigned index,
                 std::vector<std::string>& problems) {
  const std::string name = ObjectName(k, index);
  if (record[offset::kStaff] != k)
    problems.push_back(name + ": staff byte is " + std::to_string(record[offset::kStaff]));
  if (record[offset::kIndex] != index)
    problems.push_back(name + ": index byte is " + std::to_string(record[offset::kIndex]));
  // Indexes start at 1 in the file, the vector at 0.
  const NwObject& object = staff.objects[index - 1];
  if (!KnownGlyph(object.kind(), object.glyph)) {
    problems.push_back(name + ": unknown kind " + std::to_string(object.kind()) + " with glyph " +
                       std::to_string(object.glyph));
    // The tests below depend on the kind, so an object whose kind and glyph do not fit together
    // gets no further messages.
    return;
  }
  if (object.kind() == kind::kText) {
    const std::uint8_t count = record[offset::kCharacterCount];
    // The count is tested first because the next search starts at byte 10 + count, which must not
    // pass the end of the record. With a count of 12 that range is empty.
    if (count > kTextPieceLength) {
      problems.push_back(name + ": text piece of " + std::to_string(count) + " characters");
    } else if (std::any_of(record.begin() + offset::kCharacters + count, record.end(),
                           [](std::uint8_t b) { return b != 0; })) {
      problems.push_back(name + ": text piece has bytes after its characters");
    }
  }
  if (const NwNote* note = object.As<NwNote>(); note != nullptr && object.IsNoteHead()) {
    // A grace note that carries a chord's flag may link on to a note that
    // does not link back; the links of regular notes always come in pairs.
    const bool paired = !note->grace;
    // A link must reach a note head in the same staff. For a regular note the target must also
    // name this one: if note 4 gives 6 as its next, note 6 must give 4 as its previous.
    auto links_back = [&](unsigned other_index, bool forward) {
      const NwObject* other = staff.object(other_index);
      if (other == nullptr || !other->IsNoteHead()) return false;
      const NwNote& linked = *other->As<NwNote>();
      return !paired || (forward ? linked.previous_beam : linked.next_beam) == index;
    };
    // A link of 0 means there is no neighbour on that side, so it is not followed.
    if (note->next_beam != 0 && !links_back(note->next_beam, true)) {
      problems.push_back(name + ": next beam link " + std::to_string(note->next_beam) + " does not link back");
    }
    if (note->previous_beam != 0 && !links_back(note->previous_beam, false)) {
      problems.push_back(name + ": previous beam link " + std::to_string(note->previous_beam) + " does not link back");
    }
  }
  // Curve points follow the same pairing rule as regular beams, with no exception: the target must
  // be a curve point that points back.
  if (const NwCurvePoint* point = object.As<NwCurvePoint>()) {
    auto links_back = [&](unsigned other_index, bool forward) {
      const NwObject* other = staff.object(other_index);
      const NwCurvePoint* linked = other != nullptr ? other->As<NwCurvePoint>() : nullptr;
      return linked != nullptr && (forward ? linked->previous : linked->next) == index;
    };
    if (point->next != 0 && !links_back(point->next, true)) {
      problems.push_back(name + ": next curve point " + std::to_string(point->next) + " does not link back");
    }
    if (point->previous != 0 && !links_back(point->previous, false)) {
      problems.push_back(name + ": previous curve point " + std::to_string(point->previous) + " does not link back");
    }
  }
}

}  // namespace

// Builds the model from a file whose shape holds. Staff and index bytes are not compared here, as
// an object's place in the file alone decides which staff it joins.
std::optional<NwFile> ReadNwFile(std::span<const std::uint8_t> bytes, std::string& error) {
  const std::optional<FileShape> shape = ReadShape(bytes, error);
  if (!shape) return std::nullopt;
  NwFile file;
  file.staves.resize(shape->staves);
  // Runs on across the staves and is not reset, because the objects of one staff follow those of
  // the one before without a gap.
  std::size_t at = shape->table_end;
  for (std::size_t k = 0; k < shape->staves; ++k) {
    NwStaff& staff = file.staves[k];
    const Record record = RecordAt(bytes, kRecordSize * (1 + k));
    staff.baseline = ReadWord(record, staff_offset::kBaseline);
    staff.end_x = ReadWord(record, staff_offset::kEndX);
    staff.objects.reserve(shape->object_counts[k]);
    for (std::size_t i = 0; i < shape->object_counts[k]; ++i, at += kRecordSize) {
      staff.objects.push_back(ReadObject(RecordAt(bytes, at)));
    }
  }
  return file;
}

std::vector<std::string> CheckNwFile(std::span<const std::uint8_t> bytes) {
  std::string error;
  const std::optional<FileShape> shape = ReadShape(bytes, error);
  // Without a sound shape no record can be located, so the shape error is the single entry
  // returned.
  if (!shape) return {error};
  // Repeats the shape test on the same bytes, which has just passed, so the result holds a file
  // and is used below without a test.
  const std::optional<NwFile> file = ReadNwFile(bytes, error);
  std::vector<std::string> problems;
  std::size_t at = shape->table_end;
  for (std::size_t k = 1; k <= file->staves.size(); ++k) {
    // With k counted from 1, the header's record makes staff k start at k records into the file,
    // and the staff before it is entry k - 2 of the vector.
    CheckStaffRecord(RecordAt(bytes, kRecordSize * k), k, k == 1 ? 0 : file->staves[k - 2].baseline, problems);
    const NwStaff& staff = file->staves[k - 1];
    for (unsigned index = 1; index <= staff.objects.size(); ++index, at += kRecordSize) {
      CheckObject(staff, k, RecordAt(bytes, at), index, problems);
    }
  }
  return problems;
}

}  // namespace stavix
