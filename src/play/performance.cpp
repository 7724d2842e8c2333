#include "play/performance.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <optional>
#include <string_view>

#include "core/page_geometry.h"
#include "core/page_reading.h"
#include "inspect/nw_notes.h"

namespace stavix {

namespace {

constexpr std::int64_t kTicksPerWhole = 4 * kTicksPerQuarter;

// A grace note is a thirty-second long, played before the beat.
constexpr std::int64_t kGraceTicks = kTicksPerQuarter / 8;

// A repeat that its endings send back more often than this is played no more.
constexpr int kLargestPass = 8;

struct Dynamics {
  std::string_view mark;
  int velocity;
};
constexpr Dynamics kDynamics[] = {{"pppp", 8},  {"ppp", 20}, {"pp", 33},  {"p", 49},    {"mp", 64},
                                  {"mf", 80},   {"f", 96},   {"ff", 112}, {"fff", 120}, {"ffff", 127},
                                  {"sfz", 112}, {"sf", 112}, {"fp", 96}};

// The marks that send the player elsewhere, as the page writes them.
enum class Road {
  kSegno,
  kCoda,
  kToCoda,
  kFine,
  kDaCapo,
  kDalSegno,
  kDaCapoAlFine,
  kDaCapoAlCoda,
  kDalSegnoAlFine,
  kDalSegnoAlCoda
};
struct RoadMark {
  std::string_view text;
  Road road;
};
constexpr RoadMark kRoadMarks[] = {{"Segno", Road::kSegno},
                                   {"Coda", Road::kCoda},
                                   {"To Coda", Road::kToCoda},
                                   {"Fine", Road::kFine},
                                   {"D.C.", Road::kDaCapo},
                                   {"D.S.", Road::kDalSegno},
                                   {"D.C. al Fine", Road::kDaCapoAlFine},
                                   {"D.C. al Coda", Road::kDaCapoAlCoda},
                                   {"D.S. al Fine", Road::kDalSegnoAlFine},
                                   {"D.S. al Coda", Road::kDalSegnoAlCoda}};

// Where the player goes from a mark: the place marks (segno, coda) stand
// before the note they are set over; the others are taken at the bar line
// that ends their bar.
bool TakenAtBarLine(Road road) { return road != Road::kSegno && road != Road::kCoda; }

// One step of the staves of a voice in page order: a note, chord, rest or
// grace notes, a bar line, a change of loudness or a mark of the road.
struct Step {
  enum class Kind { kMusic, kBarLine, kLoudness, kRoad };
  Kind kind = Kind::kMusic;
  const PlayedEvent* event = nullptr;
  int velocity = 0;
  Road road = Road::kSegno;
  std::uint16_t endings = 0;  // the numbers of the ending it stands in, as bits: 1 << n
  unsigned staff = 0;
};

// A first, second, ... ending: the numbers over its line and the x span of
// the line, from the bar line it starts at.
struct Ending {
  std::uint16_t numbers;  // as bits: 1 << n
  int from = 0;
  int to = 0;
};

// "1.", "2", "1,2.", "1-3": the numbers of an ending; none for other texts.
std::vector<int> EndingNumbers(std::string_view text) {
  std::vector<int> numbers;
  if (text.empty() || text[0] < '1' || text[0] > '9') return {};
  std::size_t k = 0;
  while (k < text.size()) {
    if (text[k] < '0' || text[k] > '9') return {};
    int first = 0;
    while (k < text.size() && text[k] >= '0' && text[k] <= '9') first = first * 10 + (text[k++] - '0');
    int last = first;
    if (k < text.size() && text[k] == '-') {
      ++k;
      last = 0;
      while (k < text.size() && text[k] >= '0' && text[k] <= '9') last = last * 10 + (text[k++] - '0');
    }
    if (first < 1 || last < first || last > kLargestPass) return {};
    for (int n = first; n <= last; ++n) numbers.push_back(n);
    if (k < text.size() && text[k] == ',') {
      ++k;
    } else if (k < text.size() && text[k] == '.' && k + 1 == text.size()) {
      ++k;
    } else if (k < text.size()) {
      return {};
    }
  }
  return numbers;
}

std::vector<Ending> ReadEndings(const NwStaff& staff, const std::vector<WholeText>& texts) {
  constexpr int kNumberDx = 12;  // the number stands this far at most right of its line's start
  std::vector<Ending> endings;
  for (const WholeText& text : texts) {
    if (text.style != text_style::kAnnotation || text.y >= staff.baseline - page::kStaffHalfHeight) continue;
    std::vector<int> numbers = EndingNumbers(text.characters);
    if (numbers.empty()) continue;
    for (const NwObject& o : staff.objects) {
      const NwLine* line = o.As<NwLine>();
      if (line == nullptr || line->dy != 0 || line->dx == 0) continue;
      // The line over an ending runs either way from its start.
      const int left = std::min<int>(o.signed_x(), o.signed_x() + line->dx);
      const int right = std::max<int>(o.signed_x(), o.signed_x() + line->dx);
      if (left <= text.left && text.left - left <= kNumberDx && o.signed_y() < text.y + kNumberDx &&
          o.signed_y() > text.y - kNumberDx) {
        std::uint16_t bits = 0;
        for (const int n : numbers) bits = static_cast<std::uint16_t>(bits | 1u << n);
        endings.push_back({bits, left, right});
        break;
      }
    }
  }
  return endings;
}

// The name of the voice a staff starts: the text at the clef's x above it.
std::optional<std::string> VoiceName(const NwStaff& staff, const std::vector<WholeText>& texts) {
  for (const WholeText& text : texts) {
    if (text.style == text_style::kAnnotation && text.left == page::kClefX &&
        text.y < staff.baseline - page::kStaffHalfHeight && EndingNumbers(text.characters).empty()) {
      return text.characters;
    }
  }
  return std::nullopt;
}

// The page's tempo mark: the tempo note over the first staff and the "=120"
// after it, as microseconds per quarter.
int Tempo(const NwFile& file) {
  if (file.staves.empty()) return kDefaultMicrosecondsPerQuarter;
  const NwStaff& staff = file.staves.front();
  for (std::size_t k = 0; k < staff.objects.size(); ++k) {
    if (staff.objects[k].As<NwSymbol>() == nullptr) continue;
    const auto note = std::find_if(std::begin(kTempoNotes), std::end(kTempoNotes),
                                   [&](const TempoNote& t) { return t.glyph == staff.objects[k].glyph; });
    if (note == std::end(kTempoNotes)) continue;
    for (const WholeText& text : WholeTexts(staff)) {
      if (text.first_index <= k + 1 || text.characters.empty() || text.characters[0] != '=') continue;
      const std::size_t equals = text.characters.rfind('=');
      int per_minute = 0;
      for (std::size_t c = equals + 1; c < text.characters.size() && per_minute < 10000; ++c) {
        if (text.characters[c] < '0' || text.characters[c] > '9') break;
        per_minute = per_minute * 10 + (text.characters[c] - '0');
      }
      if (per_minute == 0) return kDefaultMicrosecondsPerQuarter;
      // A beat of value code v is 2^(3 - v) quarters: a half note 2, an eighth 1/2.
      const double quarters_per_beat = std::ldexp(1.0, 3 - note->value_code);
      return static_cast<int>(std::lround(60'000'000.0 / (per_minute * quarters_per_beat)));
    }
    break;
  }
  return kDefaultMicrosecondsPerQuarter;
}

// Steps placed among the events of a staff by x: a mark of a note before it,
// a mark taken at a bar line after the bar line that ends its bar.
struct Placed {
  int x;
  bool at_bar_line;
  Step step;
};

void AddStaffSteps(const NwStaff& staff, const std::vector<WholeText>& texts, const PlayedStaff& played,
                   unsigned staff_index, std::vector<Step>& steps) {
  const std::vector<Ending> endings = ReadEndings(staff, texts);
  std::vector<Placed> marks;
  for (const WholeText& text : texts) {
    if (text.style != text_style::kAnnotation) continue;
    if (const int velocity = DynamicsVelocity(text.characters); velocity > 0) {
      Step step;
      step.kind = Step::Kind::kLoudness;
      step.velocity = velocity;
      step.staff = staff_index;
      marks.push_back({text.left - page::kNoteHeadCentreDx, false, step});
      continue;
    }
    for (const RoadMark& mark : kRoadMarks) {
      if (mark.text != text.characters) continue;
      Step step;
      step.kind = Step::Kind::kRoad;
      step.road = mark.road;
      step.staff = staff_index;
      marks.push_back({text.left, TakenAtBarLine(mark.road), step});
    }
  }
  std::stable_sort(marks.begin(), marks.end(), [](const Placed& a, const Placed& b) { return a.x < b.x; });
  // The bar line an ending starts at belongs to what goes before; a note at
  // the staff's start can stand right under the ending's start.
  auto endings_at = [&](int x, bool bar) {
    for (const Ending& ending : endings) {
      if ((bar ? x > ending.from : x >= ending.from) && x <= ending.to) return ending.numbers;
    }
    return std::uint16_t{0};
  };
  std::size_t next_mark = 0;
  std::vector<Placed> waiting;  // marks taken at the next bar line
  auto place_marks_before = [&](int x) {
    while (next_mark < marks.size() && marks[next_mark].x <= x) {
      if (marks[next_mark].at_bar_line) {
        waiting.push_back(marks[next_mark]);
      } else {
        steps.push_back(marks[next_mark].step);
      }
      ++next_mark;
    }
  };
  for (const PlayedEvent& e : played.events) {
    const bool bar = e.kind == PlayedEvent::Kind::kBarLine;
    const bool music = e.kind == PlayedEvent::Kind::kNotes || e.kind == PlayedEvent::Kind::kRest ||
                       e.kind == PlayedEvent::Kind::kGraces;
    if (!bar && !music) continue;
    place_marks_before(e.x);
    Step step{.kind = bar ? Step::Kind::kBarLine : Step::Kind::kMusic,
              .event = &e,
              .endings = endings_at(e.x, bar),
              .staff = staff_index};
    steps.push_back(std::move(step));
    if (bar) {
      for (Placed& mark : waiting) steps.push_back(mark.step);
      waiting.clear();
    }
  }
  place_marks_before(0xFFFF);
  for (Placed& mark : waiting) steps.push_back(mark.step);
}

int MidiKey(const PlayedPitch& pitch) {
  constexpr int kSemitones[] = {0, 2, 4, 5, 7, 9, 11};
  const int octave = pitch.step >= 0 ? pitch.step / 7 : -((-pitch.step + 6) / 7);
  const int key = 12 * (octave + 1) + kSemitones[pitch.step - 7 * octave] + pitch.alteration;
  return std::clamp(key, 0, 127);
}

bool Holds(std::uint16_t numbers, int n) { return (numbers >> n & 1u) != 0; }

// Plays the steps of one voice: the time runs on by the notes' lengths, ties
// hold a note on, grace notes sound just before the beat.
class Player {
 public:
  explicit Player(PerformedVoice& voice) : voice_(voice) {}

  void SetVelocity(int velocity) { velocity_ = velocity; }

  void Play(const PlayedEvent& e, unsigned staff) {
    const std::int64_t start = Ticks(position_);
    if (!e.graces.empty()) PlayGraces(e, staff, start);
    if (e.kind == PlayedEvent::Kind::kGraces) return;
    const double length = e.length.denominator == 0
                              ? 0.0
                              : static_cast<double>(e.length.numerator) / static_cast<double>(e.length.denominator);
    // A staccato note sounds for half its length; the time runs on by all of it.
    const std::int64_t end = Ticks(position_ + (e.staccato ? length / 2 : length));
    std::map<int, std::size_t> still_tied;
    if (e.kind == PlayedEvent::Kind::kNotes) {
      for (const PlayedPitch& pitch : e.pitches) {
        const int key = MidiKey(pitch);
        std::size_t index;
        if (const auto open = tied_.find(key); open != tied_.end()) {
          index = open->second;
          voice_.notes[index].length = end - voice_.notes[index].start;
        } else {
          index = voice_.notes.size();
          voice_.notes.push_back({start, std::max<std::int64_t>(end - start, 1), key, velocity_, false, staff, e.x});
        }
        if (pitch.tied) still_tied[key] = index;
      }
    }
    tied_ = std::move(still_tied);
    last_onset_ = start;
    position_ += length;
  }

 private:
  static std::int64_t Ticks(double whole_notes) {
    return static_cast<std::int64_t>(std::llround(whole_notes * kTicksPerWhole));
  }

  void PlayGraces(const PlayedEvent& e, unsigned staff, std::int64_t beat) {
    const auto count = static_cast<std::int64_t>(e.graces.size());
    std::int64_t each = std::min(kGraceTicks, (beat - last_onset_) / count);
    std::int64_t at = beat - each * count;
    if (each == 0) {  // no room before the beat: on it
      each = kGraceTicks;
      at = beat;
    }
    for (const PlayedPitch& grace : e.graces) {
      voice_.notes.push_back({at, each, MidiKey(grace), velocity_, true, staff, e.x});
      at += each;
    }
  }

  PerformedVoice& voice_;
  double position_ = 0;  // in whole notes
  std::int64_t last_onset_ = 0;
  int velocity_ = kDefaultVelocity;
  std::map<int, std::size_t> tied_;  // notes held on by a tie, by key
};

// Walks the steps as the player reads them: back to the last |: (or the
// start) at a :| the first time, an ending only on the passes it names, once
// back to the start or the segno at D.C. or D.S., then on to the end, the
// Fine, or from To Coda to the Coda.
void Perform(const std::vector<Step>& steps, PerformedVoice& voice) {
  Player player(voice);
  std::size_t repeat_from = 0;
  int pass = 1;
  bool in_ending = false;
  bool jumped = false;
  auto find = [&](Road road) -> std::optional<std::size_t> {
    for (std::size_t k = 0; k < steps.size(); ++k) {
      if (steps[k].kind == Step::Kind::kRoad && steps[k].road == road) return k;
    }
    return std::nullopt;
  };
  std::size_t budget = steps.size() * (kLargestPass + 2) * 2 + 16;
  for (std::size_t k = 0; k < steps.size() && budget > 0; --budget) {
    const Step& step = steps[k];
    if (step.endings != 0) {
      in_ending = true;
      if (!Holds(step.endings, pass)) {
        ++k;
        continue;
      }
    } else if (in_ending && step.kind == Step::Kind::kMusic) {
      in_ending = false;  // past the last ending: the next repeat counts from one, and from here
      pass = 1;
      repeat_from = k;
    }
    switch (step.kind) {
      case Step::Kind::kMusic:
        player.Play(*step.event, step.staff);
        break;
      case Step::Kind::kLoudness:
        player.SetVelocity(step.velocity);
        break;
      case Step::Kind::kBarLine: {
        const std::string& sign = step.event->sign;
        if (sign == "|:") {
          repeat_from = k + 1;
        } else if (sign == ":|" || sign == "::") {
          const bool again = step.endings == 0 ? pass == 1 : pass < kLargestPass;
          if (again) {
            ++pass;
            in_ending = false;
            k = repeat_from;
            continue;
          }
          pass = 1;
          repeat_from = k + 1;
        }
        break;
      }
      case Step::Kind::kRoad: {
        const Road road = step.road;
        if (!jumped && (road == Road::kDaCapo || road == Road::kDaCapoAlFine || road == Road::kDaCapoAlCoda ||
                        road == Road::kDalSegno || road == Road::kDalSegnoAlFine || road == Road::kDalSegnoAlCoda)) {
          jumped = true;
          const bool to_segno =
              road == Road::kDalSegno || road == Road::kDalSegnoAlFine || road == Road::kDalSegnoAlCoda;
          const std::optional<std::size_t> segno = to_segno ? find(Road::kSegno) : std::nullopt;
          k = segno ? *segno + 1 : 0;
          repeat_from = k;
          pass = 1;
          in_ending = false;
          continue;
        }
        if (jumped && road == Road::kFine) return;
        if (jumped && road == Road::kToCoda) {
          const std::optional<std::size_t> coda = find(Road::kCoda);
          if (!coda) return;
          k = *coda + 1;
          continue;
        }
        break;
      }
    }
    ++k;
  }
}

}  // namespace

int DynamicsVelocity(std::string_view mark) {
  for (const Dynamics& d : kDynamics) {
    if (d.mark == mark) return d.velocity;
  }
  return 0;
}

Performance PerformPage(const NwFile& file) {
  Performance performance;
  performance.microseconds_per_quarter = Tempo(file);
  const std::vector<PlayedStaff> played = ReadPlayedNotes(file);
  std::vector<std::vector<Step>> voices;
  // A score is read voice by voice, each voice's staff of every system in
  // turn: a voice is as many staves as there are systems. Other pages start
  // a voice at each staff that shows a voice's name.
  const std::size_t per_system = StavesPerSystem(file);
  const std::size_t systems = per_system > 1 ? file.staves.size() / per_system : 0;
  for (std::size_t k = 0; k < played.size(); ++k) {
    const std::size_t page_staff = played[k].page_staff - 1;
    const NwStaff& staff = file.staves[page_staff];
    const std::vector<WholeText> texts = WholeTexts(staff);
    const std::optional<std::string> name = VoiceName(staff, texts);
    const bool starts_voice = systems > 0 ? k % systems == 0 : name.has_value();
    if (voices.empty() || starts_voice) {
      voices.emplace_back();
      performance.voices.push_back({name.value_or(""), {}});
    }
    AddStaffSteps(staff, texts, played[k], static_cast<unsigned>(page_staff), voices.back());
  }
  for (std::size_t v = 0; v < voices.size(); ++v) {
    Perform(voices[v], performance.voices[v]);
    std::stable_sort(performance.voices[v].notes.begin(), performance.voices[v].notes.end(),
                     [](const PerformedNote& a, const PerformedNote& b) {
                       return a.start != b.start ? a.start < b.start : a.key < b.key;
                     });
  }
  return performance;
}

}  // namespace stavix
