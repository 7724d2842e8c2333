#include "abc/lyrics.h"

#include <algorithm>
#include <optional>

#include "abc/body_lines.h"
#include "core/nw_format.h"
#include "core/page_geometry.h"

namespace stavix {

namespace {

// Characters that a backslash makes plain text of, instead of alignment marks.
constexpr std::string_view kEscapable = "-_*|~";

// The marks that end a syllable and are a step of their own.
std::optional<LyricItem::Kind> StepOf(char c) {
  switch (c) {
    case '_':
      return LyricItem::Kind::kHold;
    case '*':
      return LyricItem::Kind::kSkip;
    case '|':
      return LyricItem::Kind::kBar;
    default:
      return std::nullopt;
  }
}

// The text of a field line after its letter and ':', without comment and outer blanks.
std::string FieldWords(const Text& line) { return std::string(TrimBlanks(FieldText(line)).view()); }

void AppendWords(std::string& to, std::string_view words) {
  if (!to.empty() && !words.empty()) to += ' ';
  to.append(words.substr(0, kMaxVerseLength - std::min(to.size(), kMaxVerseLength)));
}

// A line ending in a backslash goes on in the next w: line.
bool TakeContinuation(std::string& words) {
  if (words.empty() || words.back() != '\\') return false;
  words.pop_back();
  while (!words.empty() && IsBlank(words.back())) words.pop_back();
  return true;
}

}  // namespace

void TakeWordsField(std::vector<WordsLine>& lines, const Text& line, bool& after_words) {
  if (IsFieldLine(line.view(), 'W')) {
    if (lines.size() < kMaxObjects) lines.push_back({0, FieldWords(line)});
    after_words = true;
  } else if (IsFieldLine(line.view(), '+') && after_words) {
    if (!lines.empty()) AppendWords(lines.back().text, FieldWords(line));
  } else {
    after_words = false;
  }
}

std::vector<LyricItem> ReadLyricItems(std::string_view words) {
  std::vector<LyricItem> items;
  std::string word;
  // Ends the syllable being read; false when there was none.
  auto end_syllable = [&](bool hyphen) {
    if (word.empty()) return false;
    items.push_back({LyricItem::Kind::kSyllable, std::move(word), hyphen});
    word.clear();
    return true;
  };
  for (std::size_t i = 0; i < words.size(); ++i) {
    const char c = words[i];
    if (c == '\\' && i + 1 < words.size() && kEscapable.find(words[i + 1]) != std::string_view::npos) {
      word += words[++i];
      continue;
    }
    if (const std::optional<LyricItem::Kind> step = StepOf(c)) {
      end_syllable(false);
      items.push_back({*step, {}, false});
      continue;
    }
    switch (c) {
      case '-':
        // A hyphen after a blank or another hyphen stands for a note of its
        // own: the word goes on over it.
        if (!end_syllable(true) && !items.empty()) {
          if (items.back().kind == LyricItem::Kind::kSyllable) items.back().hyphen = true;
          items.push_back({LyricItem::Kind::kSkip, {}, false});
        }
        break;
      case '~':
        word += ' ';
        break;
      default:
        if (IsBlank(c)) {
          end_syllable(false);
        } else {
          word += c;
        }
        break;
    }
  }
  end_syllable(false);
  return items;
}

std::vector<SetSyllable> AlignSyllables(std::span<const LyricItem> items, std::span<const MusicElement> elements) {
  std::vector<SetSyllable> set;
  std::size_t next = 0;
  for (std::size_t e = 0; e < elements.size() && next < items.size(); ++e) {
    const LyricItem& item = items[next];
    switch (item.kind) {
      case LyricItem::Kind::kSyllable:
        if (elements[e] != MusicElement::kNote) break;
        set.push_back({e, item.text, item.hyphen});
        ++next;
        break;
      case LyricItem::Kind::kHold:
      case LyricItem::Kind::kSkip:
        if (elements[e] == MusicElement::kNote) ++next;
        break;
      case LyricItem::Kind::kBar:
        if (elements[e] == MusicElement::kBar) ++next;
        break;
    }
  }
  return set;
}

void ReadWordsLine(std::vector<WordsLine>& words_lines, WordsReading& reading, const Text& line, bool take_words) {
  if (line.size() < 2) return;  // a comment line
  const bool continuation = IsFieldLine(line.view(), '+') && reading.after_verse;
  if (!IsFieldLine(line.view(), 'w') && !continuation) {
    if (take_words) TakeWordsField(words_lines, line, reading.after_words);
    reading.after_verse = reading.goes_on = false;
    return;
  }
  reading.after_words = false;
  std::string words = FieldWords(line);
  const bool continues = TakeContinuation(words);
  if (reading.goes_on || continuation) {
    if (reading.open != kNoVerse) AppendWords(reading.verses[reading.open], words);
  } else if (reading.verses.size() < kMaxVerses) {
    reading.verses.push_back(std::move(words));
    reading.open = reading.verses.size() - 1;
  } else {
    reading.open = kNoVerse;  // a verse past the last one kept, and the lines that go on with it
  }
  reading.after_verse = true;
  reading.goes_on = continues;
}

std::vector<std::string> VersesRead(WordsReading& reading) {
  std::vector<std::string> verses = std::move(reading.verses);
  std::erase_if(verses, [](const std::string& verse) { return verse.empty(); });
  reading = WordsReading();
  return verses;
}

std::string JoinedWords(std::span<const StaffSyllable> syllables) {
  std::string line;
  bool joins = false;
  for (const StaffSyllable& s : syllables) {
    const Text text = TrimBlanks(Text(s.text));
    if (text.empty()) continue;
    if (!line.empty() && !joins) line += ' ';
    line += text.view();
    joins = s.hyphen;
  }
  if (joins) line += '-';
  line.resize(std::min(line.size(), kMaxVerseLength));
  return line;
}

void AddLaterVerse(SongWords& words, std::uint8_t verse, std::string line) {
  if (line.empty() || words.later_verses.size() >= kMaxObjects) return;
  words.later_verses.push_back({verse, std::move(line)});
}

}  // namespace stavix
