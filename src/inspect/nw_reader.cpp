/*
 * Turns a byte buffer into a header, staff records and object records, and tests such records
 * against the structural rules. ReadNwFile looks only at sizes and header bytes, so a file it
 * accepts can still hold unknown glyphs or links that lead nowhere. CheckNwFile parses first and
 * then walks the staves and objects, adding one line for each broken rule it finds. WholeTexts
 * works on a parsed staff and joins its text pieces. Staff and object numbers count from 1 in
 * links and messages, while the vectors behind them count from 0.
 */
#include "inspect/nw_reader.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace stavix {

namespace {

std::string StaffName(std::size_t k) { return "staff " + std::to_string(k); }

std::string ObjectName(std::size_t k, unsigned index) {
  return StaffName(k) + " object " + std::to_string(index);
}

// A glyph code counts only together with its kind, so the pair is tested. A kind that is not
// listed gives false, which makes CheckObject stop before it reads fields whose meaning depends on
// the kind.
bool KnownGlyph(std::uint8_t object_kind, std::uint8_t glyph_code) {
  auto one_of = [&](std::initializer_list<int> glyphs) {
    return std::find(glyphs.begin(), glyphs.end(), glyph_code) != glyphs.end();
  };
  switch (object_kind) {
    case kind::kClef: return glyph_code <= 3;
    case kind::kKeySignature:
    case kind::kText:
    case kind::kLine:
    case kind::kCurvePoint: return glyph_code == glyph::kPlain;
    case kind::kTimeNumber: return glyph_code >= glyph::kFirstTimeDigit;
    case kind::kTimeSymbol: return one_of({glyph::kCommonTime, glyph::kCutTime});
    case kind::kBarLine: return glyph_code == glyph::kBarLine;
    case kind::kNote: return one_of({glyph::kNoteHead, glyph::kRest});
    case kind::kAccidental:
      return one_of({glyph::kFlat, glyph::kDoubleFlat, glyph::kSharp, glyph::kDoubleSharp, glyph::kNatural});
    case kind::kSymbol:
      // Tempo notes share this kind with the roll and bow signs. They are looked up in
      // kTempoNotes, so a glyph added to that table is accepted here too.
      return one_of({glyph::kRoll, glyph::kUpBow, glyph::kDownBow}) ||
             std::any_of(std::begin(kTempoNotes), std::end(kTempoNotes),
                         [&](const TempoNote& note) { return note.glyph == glyph_code; });
    default: return false;
  }
}

// Compares the record with the one MakeStaffRecord builds for the same staff number, since the
// expected words may depend on the staff's place. k counts from 1.
void CheckStaffRecord(const NwStaff& staff, std::size_t k, std::vector<std::string>& problems) {
  const StaffRecord expected_start = MakeStaffRecord(static_cast<unsigned>(k));
  for (int at : {staff_offset::kBaseline, 2, 4, 8}) {
    if (ReadWord(staff.record, at) != ReadWord(expected_start, at)) {
      problems.push_back(StaffName(k) + ": record word at " + std::to_string(at) + " is " +
                         std::to_string(ReadWord(staff.record, at)) + ", expected " +
                         std::to_string(ReadWord(expected_start, at)));
    }
  }
  for (int at : {6, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}) {
    if (staff.record[static_cast<std::size_t>(at)] != 0) {
      problems.push_back(StaffName(k) + ": record byte " + std::to_string(at) + " is not 0");
    }
  }
  // The last object of a naturally spaced staff stands at most at the limit minus 1, so its end is
  // at most the limit plus 1. The limit plus 2 is the first end that must equal kStaffEndX.
  const std::int16_t end_x = static_cast<std::int16_t>(staff.end_x());
  // A staff that keeps its natural spacing (a short last staff, a staff of one
  // bar) ends 2 units after its last object, which lies before the limit.
  if (end_x != page::kStaffEndX && end_x >= page::kShortStaffLimit + 2) {
    problems.push_back(StaffName(k) + ": staff end x " + std::to_string(staff.end_x()) + " is not " +
                       std::to_string(page::kStaffEndX));
  }
}

// k and index say where the object really stands, and its own staff and index bytes must repeat
// them. Beam and curve links name objects of the same staff by index, with 0 for no link.
void CheckObject(const NwStaff& staff, std::size_t k, const NwObject& object, unsigned index,
                 std::vector<std::string>& problems) {
  const std::string name = ObjectName(k, index);
  if (object.staff() != k) problems.push_back(name + ": staff byte is " + std::to_string(object.staff()));
  if (object.index() != index) problems.push_back(name + ": index byte is " + std::to_string(object.index()));
  if (!KnownGlyph(object.kind(), object.glyph())) {
    problems.push_back(name + ": unknown kind " + std::to_string(object.kind()) + " with glyph " +
                       std::to_string(object.glyph()));
    return;
  }
  if (object.kind() == kind::kText) {
    const std::uint8_t count = object.at(offset::kCharacterCount);
    if (count > kTextPieceLength) {
      problems.push_back(name + ": text piece of " + std::to_string(count) + " characters");
    } else {
      // The unused tail of the record must be zero: with a count of 5, everything from the sixth
      // character on. One line per piece is enough, hence the break.
      for (int at = offset::kCharacters + count; at < static_cast<int>(kRecordSize); ++at) {
        if (object.at(at) != 0) {
          problems.push_back(name + ": text piece has bytes after its characters");
          break;
        }
      }
    }
  }
  if (object.is_note_head()) {
    // A grace note that carries a chord's flag may link on to a note that
    // does not link back; the links of regular notes always come in pairs.
    const bool paired = !object.is_grace_note();
    const std::uint8_t next = object.next_beam();
    const std::uint8_t previous = object.previous_beam();
    // object() gives nullptr for 0 and for an index past the end, so the conditions below test the
    // pointer before they follow it. If head 4 names 6 as next, head 6 must name 4 as previous.
    const NwObject* n = staff.object(next);
    const NwObject* p = staff.object(previous);
    if (next != 0 && (n == nullptr || !n->is_note_head() || (paired && n->previous_beam() != index))) {
      problems.push_back(name + ": next beam link " + std::to_string(next) + " does not link back");
    }
    if (previous != 0 && (p == nullptr || !p->is_note_head() || (paired && p->next_beam() != index))) {
      problems.push_back(name + ": previous beam link " + std::to_string(previous) + " does not link back");
    }
  }
  // Curve points get no exception like that of grace notes: each link that is not 0 must be
  // answered by the point it names.
  if (object.kind() == kind::kCurvePoint) {
    const std::uint8_t next = object.at(offset::kCurveNext);
    const std::uint8_t previous = object.at(offset::kCurvePrevious);
    const NwObject* n = staff.object(next);
    const NwObject* p = staff.object(previous);
    if (next != 0 && (n == nullptr || n->kind() != kind::kCurvePoint || n->at(offset::kCurvePrevious) != index)) {
      problems.push_back(name + ": next curve point " + std::to_string(next) + " does not link back");
    }
    if (previous != 0 &&
        (p == nullptr || p->kind() != kind::kCurvePoint || p->at(offset::kCurveNext) != index)) {
      problems.push_back(name + ": previous curve point " + std::to_string(previous) + " does not link back");
    }
  }
}

}  // namespace

// The count comes from the file and may be too large, so it is cut to the piece length to stay
// within the character field.
std::string NwObject::text() const {
  const std::size_t count = std::min<std::size_t>(at(offset::kCharacterCount), kTextPieceLength);
  return std::string(reinterpret_cast<const char*>(bytes.data() + offset::kCharacters), count);
}

// An object of another kind between two pieces ends the text, even when style and height agree.
// Pieces of 12, 12 and 5 characters in a row become one text of 29.
std::vector<NwText> WholeTexts(const NwStaff& staff) {
  std::vector<NwText> texts;
  const NwObject* previous = nullptr;
  for (const NwObject& o : staff.objects) {
    if (o.kind() != kind::kText) {
      previous = nullptr;
      continue;
    }
    const std::uint8_t style = o.at(offset::kTextStyle);
    const std::size_t count = std::min<std::size_t>(o.at(offset::kCharacterCount), kTextPieceLength);
    const bool goes_on = previous != nullptr && previous->at(offset::kCharacterCount) == kTextPieceLength &&
                         previous->at(offset::kTextStyle) == style && previous->y() == o.y();
    // The right edge starts as 0 and is set below, again for each piece, so the last piece decides
    // it: 5 characters from x 100 with an advance of 10 end at 150.
    if (!goes_on) texts.push_back({"", style, o.signed_y(), o.signed_x(), 0, o.index()});
    texts.back().characters += o.text();
    texts.back().right = o.signed_x() + static_cast<int>(count) * TextRoomOf(style).advance;
    previous = &o;
  }
  return texts;
}

// Each size test makes the copies after it stay within the buffer, so the order matters. The error
// text is written only when nullopt is returned.
std::optional<NwFile> ReadNwFile(std::span<const std::uint8_t> bytes, std::string& error) {
  if (bytes.size() > kLargestNwFile) {
    error = "not an NW file: longer than " + std::to_string(kLargestNwFile) + " bytes, the most an NW file holds";
    return std::nullopt;
  }
  if (bytes.size() < kRecordSize) {
    error = "not an NW file: " + std::to_string(bytes.size()) + " bytes, shorter than its 22-byte header";
    return std::nullopt;
  }
  NwFile file;
  std::copy_n(bytes.begin(), kRecordSize, file.header.begin());
  // Byte 0 is left out of the comparison and may differ from file to file; the other 21 must
  // match.
  if (!std::equal(file.header.begin() + 1, file.header.end(), kNwHeader.begin() + 1)) {
    error = "not an NW file: its header bytes are not those of an NW file";
    return std::nullopt;
  }
  const std::size_t staves = file.staff_count();
  // The header and the staff records have the same size, so with 3 staves the table ends at 22 * 4
  // = 88.
  const std::size_t table_end = kRecordSize * (1 + staves);
  if (bytes.size() < table_end) {
    error = "truncated NW file: " + std::to_string(bytes.size()) + " bytes cannot hold the table of " +
            std::to_string(staves) + (staves == 1 ? " staff" : " staves");
    return std::nullopt;
  }
  std::size_t objects = 0;
  file.staves.resize(staves);
  for (std::size_t k = 0; k < staves; ++k) {
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(kRecordSize * (1 + k)), kRecordSize,
                file.staves[k].record.begin());
    objects += file.staves[k].object_count();
  }
  // The size must match exactly. With 3 staves of 10, 20 and 5 objects it is 88 + 22 * 35 = 858
  // bytes, and one byte more or less is refused.
  const std::size_t expected = table_end + kRecordSize * objects;
  if (bytes.size() != expected) {
    error = std::string(bytes.size() < expected ? "truncated" : "oversized") + " NW file: " +
            std::to_string(bytes.size()) + " bytes where its staff table announces " + std::to_string(expected);
    return std::nullopt;
  }
  // The objects of all staves follow the table without gaps, in staff order, so one running
  // position serves every staff.
  std::size_t at = table_end;
  for (NwStaff& staff : file.staves) {
    staff.objects.resize(staff.object_count());
    for (NwObject& object : staff.objects) {
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), kRecordSize, object.bytes.begin());
      at += kRecordSize;
    }
  }
  return file;
}

// A file that cannot be parsed yields just the parser's message, because there are no records to
// test.
std::vector<std::string> CheckNwFile(std::span<const std::uint8_t> bytes) {
  std::string error;
  std::optional<NwFile> file = ReadNwFile(bytes, error);
  if (!file) return {error};
  std::vector<std::string> problems;
  for (std::size_t k = 1; k <= file->staves.size(); ++k) {
    const NwStaff& staff = file->staves[k - 1];
    CheckStaffRecord(staff, k, problems);
    // The index is wider than a byte: a staff of 255 objects needs it to reach 256 for the loop to
    // end.
    for (unsigned index = 1; index <= staff.objects.size(); ++index) {
      CheckObject(staff, k, staff.objects[index - 1], index, problems);
    }
  }
  return problems;
}

}  // namespace stavix
