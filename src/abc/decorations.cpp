#include "abc/decorations.h"

#include <algorithm>

#include "core/text_utilities.h"

namespace stavix {

namespace {

// Decorations the page can show: they act as the older one-character forms.
struct ShownDecoration {
  std::string_view name;
  char mark;
};
constexpr ShownDecoration kShown[] = {{"staccato", '.'}, {"roll", '~'}, {"upbow", 'u'}, {"downbow", 'v'}};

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
    "fermata",
    "accent",
    "emphasis",
    "mordent",
    "lowermordent",
    "uppermordent",
    "pralltriller",
    "turn",
    "invertedturn",
    "tenuto",
    "segno",
    "coda",
    "D.S.",
    "D.C.",
    "dacapo",
    "dacoda",
    "fine",
    "breath",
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
    ">",
};
constexpr std::string_view kReadOverPrefixes[] = {"trem", "beambr", "xstem", "editorial", "courtesy", "slide"};

}  // namespace

std::optional<Decoration> ReadDecoration(std::string_view line, std::size_t at) {
  const char opening = line[at];
  if (opening != '!' && opening != '+') return std::nullopt;
  const std::size_t closing = line.find(opening, at + 1);
  if (closing == std::string_view::npos) return std::nullopt;
  const std::string_view name = line.substr(at + 1, closing - at - 1);
  const Decoration decoration{closing - at + 1, 0};
  for (const ShownDecoration& shown : kShown) {
    if (name == shown.name) return Decoration{decoration.length, shown.mark};
  }
  for (const WrittenMark& mark : kWritten) {
    if (name == mark.name) return Decoration{decoration.length, 0, mark.text, mark.place};
  }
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
