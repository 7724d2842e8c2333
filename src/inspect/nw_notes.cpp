#include "inspect/nw_notes.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
#include <numeric>
#include <optional>

#include "core/page_characters.h"
#include "core/page_geometry.h"
#include "core/page_reading.h"

namespace stavix {

namespace {

// The letter on the middle line of each clef type (treble, bass, alto,
// tenor) as a diatonic step from C0: B4, D3, C4, A3.
constexpr int kMiddleLineStep[] = {34, 22, 28, 26};
static_assert(std::size(kMiddleLineStep) == std::size(kClefs));

// How far a tie's or slur's end points lie from their note heads.
constexpr int kCurveOffset = 9;

// A note head or rest as the page shows it.
struct Head {
  unsigned index = 0;
  std::uint16_t x = 0;
  std::uint16_t y = 0;
  int position = 0;
  std::uint8_t value_code = 0;
  std::uint8_t dots = 0;
  bool stem_down = false;
  bool staccato = false;
  int step = 0;
  int alteration = 0;
  bool tied = false;
};

struct Accidental {
  std::uint16_t x;
  int position;
  bool grace;
  int value;
  bool used = false;
};

// A curve's ends at the note heads it joins, and which way it bends out
// from them: down (+) or up (-).
struct Curve {
  std::uint16_t start_x, start_y, end_x, end_y;
  int out;
};

// A curve from a note head that runs to the staff's end: a tie into the next
// staff, unless a slur goes on there.
struct RunOff {
  std::size_t event;
  std::size_t head;
  int out;
};

// One event of the staff with the objects it was read from.
struct RawEvent {
  PlayedEvent::Kind kind = PlayedEvent::Kind::kNotes;
  std::vector<Head> heads;   // notes of a chord, or the rest
  std::vector<Head> graces;  // grace notes before them
  std::string sign;
  int key = 0;  // sharps (+) or flats (-) of the key signature in force
  int meter_upper = 0;
  NoteLength length;
  std::vector<std::string> syllables;
  std::uint16_t x = 0;
};

bool IsMusic(PlayedEvent::Kind kind) { return kind == PlayedEvent::Kind::kNotes || kind == PlayedEvent::Kind::kRest; }

std::string ClefText(std::uint8_t type) { return std::string(kClefs[type].name) + " clef"; }

std::string KeyText(int sharps) {
  if (sharps == 0) return "key no sharps or flats";
  const int count = sharps > 0 ? sharps : -sharps;
  return "key " + std::to_string(count) + (sharps > 0 ? " sharp" : " flat") + (count == 1 ? "" : "s");
}

// Lengths with larger terms are no note a page can mean (tuplet marks stacked
// over the same notes); they read as no length rather than overflow.
constexpr std::int64_t kLargestTerm = std::int64_t{1} << 40;

NoteLength Reduced(std::int64_t numerator, std::int64_t denominator) {
  if (denominator == 0 || denominator > kLargestTerm || numerator > kLargestTerm) return {0, 0};
  const std::int64_t divisor = std::gcd(numerator, denominator);
  return {numerator / divisor, denominator / divisor};
}

// A value code with its dots: whole note 1, half 1/2, ... sixty-fourth 1/64,
// double whole 2; each dot adds half of what the last one added.
NoteLength WrittenLength(std::uint8_t value_code, std::uint8_t dots) {
  if (value_code > 7 || dots > 4) return {0, 0};
  const std::int64_t dotted = (std::int64_t{2} << dots) - 1;  // 1, 3/2, 7/4, ... times 2^dots
  return Reduced(2 * dotted, (std::int64_t{1} << value_code) << dots);
}

// The number of notes a tuplet of p puts in the time of: ABC's and the
// player's reading, with 5, 7 and 9 in the time of 3 in compound meters.
int TupletTimeOf(int p, int meter_upper) {
  switch (p) {
    case 2:
      return 3;
    case 3:
      return 2;
    case 4:
      return 3;
    case 6:
      return 2;
    case 8:
      return 3;
    default:
      return meter_upper > 3 && meter_upper % 3 == 0 ? 3 : 2;
  }
}

int KeyAlteration(int key, int step) {
  const int letter = ((step % 7) + 7) % 7;
  const int count = std::min(key > 0 ? key : -key, 7);
  const int* order = key > 0 ? kKeySharpLetters : kKeyFlatLetters;
  for (int k = 0; k < count; ++k) {
    if (order[k] == letter) return key > 0 ? 1 : -1;
  }
  return 0;
}

Head ReadHead(const NwObject& o, unsigned index, std::uint8_t clef_type) {
  const NwNote& note = *o.As<NwNote>();
  Head h;
  h.index = index;
  h.x = o.x;
  h.y = o.y;
  h.position = note.staff_position;
  h.value_code = note.value_code;
  h.dots = note.dots;
  h.stem_down = note.stem_down;
  h.staccato = note.staccato;
  h.step = kMiddleLineStep[clef_type] + h.position;
  return h;
}

std::vector<Curve> ReadCurves(const NwStaff& staff) {
  std::vector<Curve> curves;
  for (const std::vector<const NwObject*>& points : Curves(staff)) {
    if (points.size() < 3) continue;
    const NwObject& first = *points[0];
    const NwObject& middle = *points[1];
    const NwObject& last = *points[2];
    // The middle point lies further out than the ends: below the notes when
    // it is lower on the page, above them when it is higher.
    const auto ends_middle = static_cast<std::uint16_t>((first.y + last.y) & 0xFFFF) / 2;
    const int out = static_cast<std::int16_t>(middle.y - ends_middle) >= 0 ? kCurveOffset : -kCurveOffset;
    curves.push_back(
        {first.x, static_cast<std::uint16_t>(first.y - out), last.x, static_cast<std::uint16_t>(last.y - out), out});
  }
  return curves;
}

// The staff's objects in page order as events: chords are the note heads at
// one x, grace notes go with the note or rest after them.
std::vector<RawEvent> ReadEvents(const NwStaff& staff, PlayedStaff& played, int& meter_upper,
                                 std::vector<Accidental>& accidentals) {
  std::vector<RawEvent> events;
  std::vector<Head> graces;
  std::uint8_t clef_type = clef_type::kTreble;
  int key = 0;
  int pending_upper = -1;
  bool music_started = false;
  played.clef = ClefText(clef_type);  // a staff without a clef reads as treble
  auto add = [&](RawEvent event) {
    event.key = key;
    event.meter_upper = meter_upper;
    if (IsMusic(event.kind)) {
      event.graces = std::move(graces);
      graces.clear();
    } else if (!graces.empty()) {
      RawEvent alone;
      alone.kind = PlayedEvent::Kind::kGraces;
      alone.graces = std::move(graces);
      alone.key = key;
      graces.clear();
      events.push_back(std::move(alone));
    }
    music_started = true;
    events.push_back(std::move(event));
  };
  auto sign = [&](PlayedEvent::Kind event_kind, std::string text, std::string& heading) {
    if (!music_started) {
      heading = std::move(text);
      return;
    }
    RawEvent event;
    event.kind = event_kind;
    event.sign = std::move(text);
    add(std::move(event));
  };
  int pending_lower = -1;
  auto end_time_signature = [&] {
    if (pending_lower >= 0) {
      meter_upper = pending_upper;
      sign(PlayedEvent::Kind::kTimeSignature,
           "time " + std::to_string(pending_upper) + "/" + std::to_string(pending_lower), played.time);
    }
    pending_upper = -1;
    pending_lower = -1;
  };
  // The chord each note head stands in.
  std::vector<unsigned> chord_of(staff.objects.size() + 1, 0);
  unsigned chords = 0;
  ForEachChord(staff.objects, 1, [&](std::span<const unsigned> heads) {
    ++chords;
    for (unsigned index : heads) chord_of[index] = chords;
  });
  // The naturals of a key change belong to its new signature, not to a note.
  const std::vector<bool> cancelling = CancellingNaturals(staff);
  for (std::size_t k = 0; k < staff.objects.size(); ++k) {
    const NwObject& o = staff.objects[k];
    const auto index = static_cast<unsigned>(k + 1);
    if (cancelling[k]) continue;
    if (o.kind() != kind::kTimeNumber) end_time_signature();
    if (const NwClef* clef = o.As<NwClef>()) {
      clef_type = clef->type < std::size(kClefs) ? clef->type : clef_type::kTreble;
      sign(PlayedEvent::Kind::kClef, ClefText(clef_type), played.clef);
    } else if (const NwKeySignature* signature = o.As<NwKeySignature>()) {
      key = signature->sharps;
      sign(PlayedEvent::Kind::kKeySignature, KeyText(key), played.key);
    } else if (const NwTimeSymbol* symbol = o.As<NwTimeSymbol>()) {
      meter_upper = symbol->cut ? 2 : 4;
      sign(PlayedEvent::Kind::kTimeSignature, symbol->cut ? "time C|" : "time C", played.time);
    } else if (o.As<NwTimeNumber>() != nullptr) {
      // A number of two digits is two objects side by side.
      if (o.y == staff.baseline) {
        if (pending_lower >= 0) end_time_signature();
        pending_upper = pending_upper >= 0 ? pending_upper * 10 + TimeNumber(o.glyph) : TimeNumber(o.glyph);
      } else if (pending_upper >= 0) {
        pending_lower = pending_lower >= 0 ? pending_lower * 10 + TimeNumber(o.glyph) : TimeNumber(o.glyph);
      }
    } else if (const NwAccidental* accidental = o.As<NwAccidental>()) {
      accidentals.push_back({o.x, accidental->staff_position, accidental->grace, accidental->value});
    } else if (const NwBarLine* bar = o.As<NwBarLine>()) {
      constexpr const char* kSigns[] = {"|", "||", "|:", ":|", "::", "|]"};  // by bar style
      RawEvent event;
      event.kind = PlayedEvent::Kind::kBarLine;
      event.x = o.x;
      event.sign = bar->style < 6 ? kSigns[bar->style] : "|";
      add(std::move(event));
    } else if (o.IsNoteHead() || o.IsRest()) {
      if (o.IsGraceNote()) {
        graces.push_back(ReadHead(o, index, clef_type));
        continue;
      }
      if (!o.IsRest() && !events.empty() && events.back().kind == PlayedEvent::Kind::kNotes &&
          chord_of[events.back().heads.front().index] == chord_of[index] && graces.empty()) {
        events.back().heads.push_back(ReadHead(o, index, clef_type));
        continue;
      }
      RawEvent event;
      event.kind = o.IsRest() ? PlayedEvent::Kind::kRest : PlayedEvent::Kind::kNotes;
      event.heads.push_back(ReadHead(o, index, clef_type));
      add(std::move(event));
    }
  }
  end_time_signature();
  if (!graces.empty()) {
    RawEvent alone;
    alone.kind = PlayedEvent::Kind::kGraces;
    alone.graces = std::move(graces);
    events.push_back(std::move(alone));
  }
  return events;
}

std::optional<std::size_t> NextMusic(const std::vector<RawEvent>& events, std::size_t from) {
  for (std::size_t k = from + 1; k < events.size(); ++k) {
    if (IsMusic(events[k].kind)) return k;
  }
  return std::nullopt;
}

Head* HeadAt(RawEvent& event, std::uint16_t x, std::uint16_t y) {
  for (Head& h : event.heads) {
    if (h.x == x && h.y == y) return &h;
  }
  return nullptr;
}

bool OtherHeadAt(const std::vector<RawEvent>& events, const Head& start, std::uint16_t x, std::uint16_t y) {
  const auto at = [&](const Head& h) { return h.x == x && h.y == y && h.index != start.index; };
  return std::any_of(events.begin(), events.end(), [&](const RawEvent& e) {
    return std::any_of(e.heads.begin(), e.heads.end(), at) || std::any_of(e.graces.begin(), e.graces.end(), at);
  });
}

// A curve is a tie when it joins a note head to the head of the same staff
// position in the next note or chord. One that starts at the staff's last
// notes and runs to the staff's end (or stays at its note) is a tie into the
// next staff, when that staff starts with the same note and no slur goes on
// there; those are returned. Any other curve is a slur and changes nothing
// that is played.
std::vector<RunOff> MarkTies(std::vector<RawEvent>& events, const std::vector<Curve>& curves) {
  std::vector<RunOff> run_offs;
  for (const Curve& curve : curves) {
    for (std::size_t k = 0; k < events.size(); ++k) {
      if (events[k].kind != PlayedEvent::Kind::kNotes) continue;
      Head* start = HeadAt(events[k], curve.start_x, curve.start_y);
      if (start == nullptr) continue;
      if (const std::optional<std::size_t> next = NextMusic(events, k)) {
        const Head* end =
            events[*next].kind == PlayedEvent::Kind::kNotes ? HeadAt(events[*next], curve.end_x, curve.end_y) : nullptr;
        if (end != nullptr && end->position == start->position) start->tied = true;
      } else if (curve.end_x >= curve.start_x && !OtherHeadAt(events, *start, curve.end_x, curve.end_y)) {
        run_offs.push_back({k, static_cast<std::size_t>(start - events[k].heads.data()), curve.out});
      }
      break;
    }
  }
  return run_offs;
}

bool AtAnyHead(const std::vector<RawEvent>& events, std::uint16_t x, std::uint16_t y) {
  const auto at = [&](const Head& h) { return h.x == x && h.y == y; };
  return std::any_of(events.begin(), events.end(), [&](const RawEvent& e) {
    return std::any_of(e.heads.begin(), e.heads.end(), at) || std::any_of(e.graces.begin(), e.graces.end(), at);
  });
}

// The slurs that come into the staff from before its first note, from no
// note head, and go on past that note: the slurs of the staff before that
// run on over its end. Returned as the way each bends out.
std::vector<int> SlursFromStaffBefore(const std::vector<RawEvent>& events, const std::vector<Curve>& curves) {
  std::vector<int> slurs;
  const auto first = std::find_if(events.begin(), events.end(), [](const RawEvent& e) { return IsMusic(e.kind); });
  if (first == events.end()) return slurs;
  const std::uint16_t first_x = first->heads.front().x;
  for (const Curve& curve : curves) {
    if (curve.start_x >= first_x || AtAnyHead(events, curve.start_x, curve.start_y)) continue;
    const bool past_first = std::any_of(first + 1, events.end(), [&](const RawEvent& e) {
      return std::any_of(e.heads.begin(), e.heads.end(),
                         [&](const Head& h) { return h.x == curve.end_x && h.y == curve.end_y; });
    });
    if (past_first) slurs.push_back(curve.out);
  }
  return slurs;
}

// Ties that run off a staff hold when the next staff starts with the same
// note; a curve that a slur coming into the next staff goes on from (one
// for each, bending the same way) is that slur.
void MarkTiesIntoNextStaff(std::vector<RawEvent>& events, const std::vector<RunOff>& run_offs,
                           const std::vector<RawEvent>* next_staff, const std::vector<int>& slurs_going_on) {
  const RawEvent* first = nullptr;
  if (next_staff != nullptr) {
    const auto music =
        std::find_if(next_staff->begin(), next_staff->end(), [](const RawEvent& e) { return IsMusic(e.kind); });
    if (music != next_staff->end() && music->kind == PlayedEvent::Kind::kNotes) first = &*music;
  }
  std::vector<bool> slur(run_offs.size(), false);
  for (int out : slurs_going_on) {
    for (std::size_t k = 0; k < run_offs.size(); ++k) {
      if (slur[k] || run_offs[k].out != out) continue;
      slur[k] = true;
      break;
    }
  }
  for (std::size_t k = 0; k < run_offs.size(); ++k) {
    if (slur[k]) continue;
    Head& h = events[run_offs[k].event].heads[run_offs[k].head];
    h.tied = h.tied || (first != nullptr && std::any_of(first->heads.begin(), first->heads.end(),
                                                        [&](const Head& n) { return n.step == h.step; }));
  }
}

// Sounding pitches, in page order: an accidental drawn at a note head holds
// for its staff position to the end of the bar (and of the staff); other
// notes take the key signature; a note tied from the same position sounds as
// the note it continues, also from the end of the staff before.
void ApplyAccidentals(std::vector<RawEvent>& events, std::vector<Accidental>& accidentals,
                      std::map<int, int>& tied_from) {
  std::map<int, int> bar;  // step -> alteration drawn earlier in the bar
  auto read = [&](Head& h, bool grace, int key, const std::map<int, int>& carried) {
    for (Accidental& a : accidentals) {
      // A chord's accidentals may stand one or more columns left of their note.
      const bool at_note = a.x <= h.x && (h.x - a.x) % kAccidentalWidth == 0 && h.x - a.x <= 3 * kAccidentalWidth;
      if (!a.used && at_note && a.position == h.position && a.grace == grace) {
        a.used = true;
        h.alteration = a.value;
        bar[h.step] = a.value;
        return;
      }
    }
    if (const auto c = carried.find(h.step); c != carried.end()) {
      h.alteration = c->second;
    } else if (const auto b = bar.find(h.step); b != bar.end()) {
      h.alteration = b->second;
    } else {
      h.alteration = KeyAlteration(key, h.step);
    }
  };
  for (RawEvent& e : events) {
    if (e.kind == PlayedEvent::Kind::kBarLine) bar.clear();
    for (Head& g : e.graces) read(g, true, e.key, {});
    if (e.kind != PlayedEvent::Kind::kNotes) {
      if (e.kind == PlayedEvent::Kind::kRest) tied_from.clear();
      continue;
    }
    const std::map<int, int> carried = std::move(tied_from);
    tied_from.clear();
    for (Head& h : e.heads) {
      read(h, false, e.key, carried);
      if (h.tied) tied_from[h.step] = h.alteration;
    }
  }
}

// The chord's length is that of the note at the far end of its stem, which
// carries the flags: the lowest note when the stem points down, else the highest.
NoteLength EventLength(const RawEvent& e) {
  const Head* carrier = &e.heads.front();
  for (const Head& h : e.heads) {
    if (e.heads.front().stem_down ? h.position < carrier->position : h.position > carrier->position) carrier = &h;
  }
  return WrittenLength(carrier->value_code, carrier->dots);
}

// Whether the notes of event `k` go on sounding those of the event before:
// every note before tied, to as many notes, with no grace notes between.
bool GoesOnSounding(const std::vector<RawEvent>& events, std::size_t k) {
  if (k == 0 || events[k].kind != PlayedEvent::Kind::kNotes || !events[k].graces.empty()) return false;
  const RawEvent& before = events[k - 1];
  return before.kind == PlayedEvent::Kind::kNotes && before.heads.size() == events[k].heads.size() &&
         std::all_of(before.heads.begin(), before.heads.end(), [](const Head& h) { return h.tied; });
}

// The p notes, chords or rests of a tuplet from event `first`; `with_tied`
// counts notes tied on from the one before as part of it, not as notes of
// their own.
std::vector<std::size_t> TupletGroup(const std::vector<RawEvent>& events, std::size_t first, int p, bool with_tied) {
  std::vector<std::size_t> group;
  int counted = 0;
  for (std::optional<std::size_t> k = first; k; k = NextMusic(events, *k)) {
    const bool tied_on = with_tied && !group.empty() && *k == group.back() + 1 && GoesOnSounding(events, *k);
    if (!tied_on && counted == p) break;
    group.push_back(*k);
    if (!tied_on) ++counted;
  }
  return group;
}

// Whether the number at x stands where the page sets it over the group: at
// the middle of its first and last note, or a stem's side of it over beams.
bool OverMiddle(const std::vector<RawEvent>& events, const std::vector<std::size_t>& group, int x) {
  constexpr int kBeamedMarkShift = 4;
  const int middle = (events[group.front()].heads.front().x + events[group.back()].heads.front().x) / 2;
  return x == middle || x == middle - kBeamedMarkShift || x == middle + kBeamedMarkShift;
}

// A tuplet number stands on the index kept just before its group's first note
// or rest, over the group: p notes, chords or rests played in the time of q.
void ApplyTuplets(const NwStaff& staff, std::vector<RawEvent>& events) {
  auto member_of = [&](unsigned index) -> std::optional<std::size_t> {
    for (std::size_t k = 0; k < events.size(); ++k) {
      const RawEvent& e = events[k];
      const auto holds = [&](const Head& h) { return h.index == index; };
      if (std::any_of(e.heads.begin(), e.heads.end(), holds)) return k;
      if (std::any_of(e.graces.begin(), e.graces.end(), holds)) {
        return IsMusic(e.kind) ? std::optional<std::size_t>(k) : NextMusic(events, k);
      }
    }
    return std::nullopt;
  };
  for (std::size_t index = 1; index <= staff.objects.size(); ++index) {
    const NwObject& o = staff.objects[index - 1];
    const NwText* text = o.As<NwText>();
    if (text == nullptr || text->style != text_style::kOriginRhythm || text->length != 1 || text->characters[0] < '2' ||
        text->characters[0] > '9') {
      continue;
    }
    const std::optional<std::size_t> first = member_of(static_cast<unsigned>(index + 1));
    if (!first) continue;
    const int p = text->characters[0] - '0';
    std::vector<std::size_t> group = TupletGroup(events, *first, p, false);
    // A number over the middle of a group that holds tied notes of one note
    // as well, and not over the p notes alone, stands over them all.
    const int x = o.signed_x();
    if (!OverMiddle(events, group, x)) {
      std::vector<std::size_t> with_tied = TupletGroup(events, *first, p, true);
      if (OverMiddle(events, with_tied, x)) group = std::move(with_tied);
    }
    // A number that does not stand over the group is some other text.
    if (x < events[group.front()].heads.front().x - 8 || x > events[group.back()].heads.front().x + 8) continue;
    const int q = TupletTimeOf(p, events[group.front()].meter_upper);
    for (std::size_t k : group) {
      NoteLength& length = events[k].length;
      if (length.denominator != 0) length = Reduced(length.numerator * q, length.denominator * p);
    }
  }
}

// The marks a player reads under a staff: dynamics and their hairpins' words.
bool IsDynamicsMark(std::string_view text) {
  constexpr std::string_view kMarks[] = {"pppp", "ppp",  "pp",  "p",  "mp", "mf",     "f",    "ff",
                                         "fff",  "ffff", "sfz", "sf", "fp", "cresc.", "dim.", "decresc."};
  return std::find(std::begin(kMarks), std::end(kMarks), text) != std::end(kMarks);
}

// The words on the page below the staff: a text under a note or chord is a
// syllable sung to it, one verse to a line from the top, in the lines above
// where the texts of a staff below would stand and the lines that follow
// them one line apart; the texts further down, after a wider gap, are lines
// of words of their own, with an empty line where they leave a wider gap.
void ReadWords(const NwStaff& staff, std::vector<RawEvent>& events, PlayedStaff& played) {
  const int baseline = staff.baseline;
  const int bottom_line = baseline + page::kStaffHalfHeight;
  const int next_staff_texts = baseline + page::kStaffSpacing - page::kAnnotationRise;
  // Verse lines follow each other this far apart at most; the words after a
  // tune leave at least an empty line after its last verse.
  constexpr int kVerseLinesApart = TextRoomOf(text_style::kAnnotation).height + 3;
  std::vector<WholeText> below;
  for (const WholeText& text : WholeTexts(staff)) {
    if (text.style == text_style::kAnnotation && text.y > bottom_line) below.push_back(text);
  }
  std::stable_sort(below.begin(), below.end(), [](const WholeText& a, const WholeText& b) { return a.y < b.y; });
  std::vector<WholeText> syllables;
  std::vector<WholeText> lines;
  int last_verse_line = 0;
  for (const WholeText& text : below) {
    const bool verse_line = text.y < next_staff_texts ||
                            (!syllables.empty() && lines.empty() && text.y - last_verse_line <= kVerseLinesApart);
    if (verse_line) {
      syllables.push_back(text);
      last_verse_line = text.y;
    } else {
      lines.push_back(text);
    }
  }
  // A text line of dynamics alone holds marks, not words.
  std::erase_if(syllables, [&](const WholeText& text) {
    return std::all_of(syllables.begin(), syllables.end(),
                       [&](const WholeText& other) { return other.y != text.y || IsDynamicsMark(other.characters); });
  });
  std::vector<int> rows;
  for (const WholeText& text : syllables) rows.push_back(text.y);
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  for (const WholeText& text : syllables) {
    const double centre = (text.left + text.right) / 2.0;
    RawEvent* sung_to = nullptr;
    double nearest = 0;
    for (RawEvent& e : events) {
      if (e.kind != PlayedEvent::Kind::kNotes) continue;
      const int head = e.heads.front().x + page::kNoteHeadCentreDx;
      const double distance = std::abs(head - centre);
      if (head >= text.left && head <= text.right && (sung_to == nullptr || distance < nearest)) {
        sung_to = &e;
        nearest = distance;
      }
    }
    if (sung_to == nullptr) continue;
    const auto verse = static_cast<std::size_t>(std::lower_bound(rows.begin(), rows.end(), text.y) - rows.begin());
    if (sung_to->syllables.size() <= verse) sung_to->syllables.resize(verse + 1);
    if (sung_to->syllables[verse].empty()) sung_to->syllables[verse] = text.characters;
  }
  std::stable_sort(lines.begin(), lines.end(), [](const WholeText& a, const WholeText& b) { return a.y < b.y; });
  // Lines of text follow each other at most a few units further apart than they are high.
  int line_height = TextRoomOf(text_style::kAnnotation).height + 3;
  for (std::size_t k = 1; k < lines.size(); ++k) {
    const int gap = lines[k].y - lines[k - 1].y;
    if (gap > 0) line_height = std::min(line_height, gap);
  }
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (k > 0) {
      const int gap = lines[k].y - lines[k - 1].y;
      for (int empty = (2 * gap + line_height) / (2 * line_height) - 1; empty > 0; --empty) played.words.emplace_back();
    }
    if (k > 0 && lines[k].y == lines[k - 1].y) {
      played.words.back() += " " + lines[k].characters;
    } else {
      played.words.push_back(lines[k].characters);
    }
  }
}

PlayedPitch Played(const Head& h) { return {h.step, h.alteration, h.tied}; }

}  // namespace

std::vector<PlayedStaff> ReadPlayedNotes(const NwFile& file) {
  std::vector<PlayedStaff> staves(file.staves.size());
  std::vector<std::vector<RawEvent>> events(file.staves.size());
  std::vector<std::vector<Accidental>> accidentals(file.staves.size());
  std::vector<std::vector<RunOff>> run_offs(file.staves.size());
  std::vector<std::vector<int>> slurs_going_on(file.staves.size());
  int meter_upper = 0;  // a meter holds from staff to staff until another is shown
  const std::vector<std::size_t> order = VoiceReadingOrder(file);
  std::vector<const NwStaff*> read;  // the staves in the order they are read
  for (const std::size_t k : order) read.push_back(&file.staves[k]);
  for (std::size_t k = 0; k < read.size(); ++k) {
    staves[k].page_staff = order[k] + 1;
    events[k] = ReadEvents(*read[k], staves[k], meter_upper, accidentals[k]);
    for (RawEvent& e : events[k]) {
      if (IsMusic(e.kind)) e.length = EventLength(e);
    }
    const std::vector<Curve> curves = ReadCurves(*read[k]);
    run_offs[k] = MarkTies(events[k], curves);
    slurs_going_on[k] = SlursFromStaffBefore(events[k], curves);
    ApplyTuplets(*read[k], events[k]);
    ReadWords(*read[k], events[k], staves[k]);
  }
  std::map<int, int> tied_from;
  for (std::size_t k = 0; k < file.staves.size(); ++k) {
    const bool last = k + 1 == events.size();
    MarkTiesIntoNextStaff(events[k], run_offs[k], last ? nullptr : &events[k + 1],
                          last ? std::vector<int>{} : slurs_going_on[k + 1]);
    ApplyAccidentals(events[k], accidentals[k], tied_from);
    for (const RawEvent& e : events[k]) {
      PlayedEvent event;
      event.kind = e.kind;
      event.sign = e.sign;
      event.length = e.length;
      event.syllables = e.syllables;
      event.x = e.x != 0 || e.heads.empty() ? e.x : e.heads.front().x;
      if (event.x == 0 && !e.graces.empty()) event.x = e.graces.front().x;
      event.staccato = std::any_of(e.heads.begin(), e.heads.end(), [](const Head& h) { return h.staccato; });
      for (const Head& g : e.graces) event.graces.push_back(Played(g));
      if (e.kind == PlayedEvent::Kind::kNotes) {
        for (const Head& h : e.heads) event.pitches.push_back(Played(h));
        std::stable_sort(event.pitches.begin(), event.pitches.end(), [](const PlayedPitch& a, const PlayedPitch& b) {
          return a.step != b.step ? a.step < b.step : a.alteration < b.alteration;
        });
      }
      staves[k].events.push_back(std::move(event));
    }
  }
  return staves;
}

std::string PitchName(const PlayedPitch& pitch) {
  const int octave = pitch.step >= 0 ? pitch.step / 7 : -((-pitch.step + 6) / 7);
  std::string name(1, "CDEFGAB"[pitch.step - 7 * octave]);
  for (int k = 0; k < pitch.alteration; ++k) name += '#';
  for (int k = 0; k > pitch.alteration; --k) name += 'b';
  return name + std::to_string(octave);
}

std::string LengthText(NoteLength length) {
  if (length.denominator == 0) return "?";
  if (length.denominator == 1) return std::to_string(length.numerator);
  return std::to_string(length.numerator) + "/" + std::to_string(length.denominator);
}

namespace {

std::string PitchText(const PlayedPitch& pitch) { return PitchName(pitch) + (pitch.tied ? "-" : ""); }

// A text between double quotes, with '"' and '\' written after a backslash.
// A page text in quotes, its characters in UTF-8.
std::string Quoted(std::string_view page_text) {
  std::string quoted = "\"";
  for (char c : PageTextUtf8(page_text)) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string SyllablesText(const std::vector<std::string>& syllables) {
  std::string text;
  for (const std::string& s : syllables) text += " " + Quoted(s);
  return text;
}

std::string EventText(const PlayedEvent& e) {
  std::string text;
  if (!e.graces.empty()) {
    text += "{";
    for (std::size_t k = 0; k < e.graces.size(); ++k) text += (k ? " " : "") + PitchName(e.graces[k]);
    text += "}";
  }
  switch (e.kind) {
    case PlayedEvent::Kind::kNotes:
      if (!text.empty()) text += " ";
      if (e.pitches.size() == 1) {
        text += PitchText(e.pitches.front());
      } else {
        text += "[";
        for (std::size_t k = 0; k < e.pitches.size(); ++k) text += (k ? " " : "") + PitchText(e.pitches[k]);
        text += "]";
      }
      return text + " " + LengthText(e.length) + SyllablesText(e.syllables);
    case PlayedEvent::Kind::kRest:
      return text + (text.empty() ? "" : " ") + "z " + LengthText(e.length);
    case PlayedEvent::Kind::kGraces:
      return text;
    default:
      return e.sign;
  }
}

}  // namespace

std::string FormatPlayedNotes(const std::vector<PlayedStaff>& staves) {
  std::string out;
  for (std::size_t k = 0; k < staves.size(); ++k) {
    const PlayedStaff& staff = staves[k];
    std::string heading =
        "staff " + std::to_string(staff.page_staff != 0 ? staff.page_staff : k + 1) + ": " + staff.clef;
    heading += ", " + (staff.key.empty() ? std::string("no key signature") : staff.key);
    if (!staff.time.empty()) heading += ", " + staff.time;
    out += heading + "\n";
    int bar = 1;
    std::string items;
    for (const PlayedEvent& e : staff.events) {
      if (e.kind != PlayedEvent::Kind::kBarLine) {
        items += (items.empty() ? "" : ", ") + EventText(e);
        continue;
      }
      if (items.empty()) {
        out += "  " + e.sign + "\n";
      } else {
        out += "  bar " + std::to_string(bar++) + ": " + items + " " + e.sign + "\n";
        items.clear();
      }
    }
    if (!items.empty()) out += "  bar " + std::to_string(bar) + ": " + items + "\n";
    for (const std::string& line : staff.words) out += "  words: " + Quoted(line) + "\n";
  }
  return out;
}

}  // namespace stavix
