#include "abc/decorations.h"

#include <algorithm>

#include "core/text_utilities.h"

namespace stavix {

namespace {

// Decorations shown at their note: by a glyph (staccato, roll, bows), or
// drawn from what the page has, texts, lines and curve points (fermata,
// accent, mordents, tenuto, turn, breath).
struct ShownDecoration {
  std::string_view name;
  char mark;
};
constexpr ShownDecoration kShown[] = {
    {"staccato", note_mark::kStaccato},
    {"roll", note_mark::kRoll},
    {"upbow", note_mark::kUpBow},
    {"downbow", note_mark::kDownBow},
    {"fermata", note_mark::kFermata},
    {"accent", note_mark::kAccent},
    {">", note_mark::kAccent},
    {"emphasis", note_mark::kAccent},
    {"lowermordent", note_mark::kLowerMordent},
    {"mordent", note_mark::kLowerMordent},
    {"uppermordent", note_mark::kUpperMordent},
    {"pralltriller", note_mark::kUpperMordent},
    {"tenuto", note_mark::kTenuto},
    {"turn", note_mark::kTurn},
    {"breath", note_mark::kBreath},
};

// ABC's one-character shorthands and the decorations they stand for.
struct Shorthand {
  char letter;
  std::string_view name;
};
constexpr Shorthand kShorthands[] = {
    {'T', "trill"}, {'H', "fermata"}, {'L', "accent"},  {'M', "lowermordent"}, {'O', "coda"}, {'P', "uppermordent"},
    {'S', "segno"}, {'u', "upbow"},   {'v', "downbow"}, {'.', "staccato"},     {'~', "roll"},
};

// Marks the page has no glyph for but a musician reads as words: the repeats
// and jumps that shape the tune's form, the trill, dynamics and hairpins.
struct WrittenMark {
  std::string_view name;
  std::string_view text;
  MarkPlace place;
};
constexpr WrittenMark kWritten[] = {
    {"trill", kTrillText, MarkPlace::kAbove},
    {"trill(", kTrillText, MarkPlace::kAbove},
    {"D.C.", "D.C.", MarkPlace::kAbove},
    {"D.S.", "D.S.", MarkPlace::kAbove},
    {"D.C.alfine", "D.C. al Fine", MarkPlace::kAbove},
    {"D.C.alcoda", "D.C. al Coda", MarkPlace::kAbove},
    {"D.S.alfine", "D.S. al Fine", MarkPlace::kAbove},
    {"D.S.alcoda", "D.S. al Coda", MarkPlace::kAbove},
    {"fine", "Fine", MarkPlace::kAbove},
    {"coda", "Coda", MarkPlace::kAbove},
    {"segno", "Segno", MarkPlace::kAbove},
    {"dacapo", "Da Capo", MarkPlace::kAbove},
    {"dacoda", "To Coda", MarkPlace::kAbove},
    {"p", "p", MarkPlace::kBelow},
    {"pp", "pp", MarkPlace::kBelow},
    {"ppp", "ppp", MarkPlace::kBelow},
    {"pppp", "pppp", MarkPlace::kBelow},
    {"mp", "mp", MarkPlace::kBelow},
    {"mf", "mf", MarkPlace::kBelow},
    {"f", "f", MarkPlace::kBelow},
    {"ff", "ff", MarkPlace::kBelow},
    {"fff", "fff", MarkPlace::kBelow},
    {"ffff", "ffff", MarkPlace::kBelow},
    {"sfz", "sfz", MarkPlace::kBelow},
    {"fp", "fp", MarkPlace::kBelow},
    {"crescendo(", "cresc.", MarkPlace::kBelow},
    {"<(", "cresc.", MarkPlace::kBelow},
    {"diminuendo(", "dim.", MarkPlace::kBelow},
    {">(", "dim.", MarkPlace::kBelow},
};

// Decorations the page cannot show: they are read over.
constexpr std::string_view kReadOver[] = {
    "trill",
    "invertedturn",
    "segno",
    "coda",
    "D.S.",
    "D.C.",
    "dacapo",
    "dacoda",
    "fine",
    "shortphrase",
    "mediumphrase",
    "longphrase",
    "arpeggio",
    "invertedfermata",
    "open",
    "thumb",
    "snap",
    "slide",
    "wedge",
    "plus",
    "0",
    "1",
    "2",
    "3",
    "4",
    "5",
    "p",
    "pp",
    "ppp",
    "pppp",
    "f",
    "ff",
    "fff",
    "ffff",
    "mp",
    "mf",
    "sfz",
    "crescendo(",
    "crescendo)",
    "diminuendo(",
    "diminuendo)",
    "<(",
    "<)",
    ">(",
    ">)",
    "trill(",
    "trill)",
    "8va(",
    "8va)",
    "8vb(",
    "8vb)",
    "^",
};
constexpr std::string_view kReadOverPrefixes[] = {"trem", "beambr", "xstem", "editorial", "courtesy", "slide"};

// The decoration a name ABC knows stands for; none for another name.
std::optional<Decoration> KnownDecoration(std::string_view name, std::size_t length) {
  for (const ShownDecoration& shown : kShown) {
    if (name == shown.name) return Decoration{length, shown.mark};
  }
  for (const WrittenMark& mark : kWritten) {
    if (name == mark.name) return Decoration{length, 0, mark.text, mark.place};
  }
  return std::nullopt;
}

}  // namespace

bool IsNoteMark(char c) {
  return std::any_of(std::begin(kShown), std::end(kShown),
                     [c](const ShownDecoration& shown) { return shown.mark == c; });
}

std::optional<Decoration> ShorthandDecoration(char c) {
  for (const Shorthand& shorthand : kShorthands) {
    if (shorthand.letter == c) return KnownDecoration(shorthand.name, 1);
  }
  return std::nullopt;
}

std::optional<Decoration> ReadDecoration(std::string_view line, std::size_t at) {
  const char opening = line[at];
  if (opening != '!' && opening != '+') return std::nullopt;
  const std::size_t closing = line.find(opening, at + 1);
  if (closing == std::string_view::npos) return std::nullopt;
  const std::string_view name = line.substr(at + 1, closing - at - 1);
  const Decoration decoration{closing - at + 1, 0};
  if (const std::optional<Decoration> known = KnownDecoration(name, decoration.length)) return known;
  if (std::find(std::begin(kReadOver), std::end(kReadOver), name) != std::end(kReadOver)) return decoration;
  for (std::string_view prefix : kReadOverPrefixes) {
    if (name.starts_with(prefix)) return decoration;
  }
  // An unknown word between two '!' is a decoration the page cannot show
  // (!beamon!, !invisible!); with a blank in it, or none at all, the '!' is
  // an older file's line break.
  const bool word = !name.empty() && std::none_of(name.begin(), name.end(), IsBlank);
  if (opening == '!' && word) return decoration;
  return std::nullopt;
}

bool OpensOlderChord(std::string_view line, std::size_t at) {
  if (line[at] != '+' || ReadDecoration(line, at)) return false;
  bool annotation = false;
  for (std::size_t k = at + 1; k < line.size(); ++k) {
    if (line[k] == '"') annotation = !annotation;
    if (line[k] == '+' && !annotation) return true;
  }
  return false;
}

}  // namespace stavix
