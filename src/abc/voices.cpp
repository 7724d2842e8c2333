/*
 * Keeps the list of voices in the tune header and works out how their staves stand. DeclareVoice
 * fills the list from V: values and DeclareInlineVoices feeds it the inline fields; voices are
 * only appended, so an index stays good as more are declared. ScoreDirective cuts out the value
 * that StaffOrder and StaffLeader read once it is stored as the header's score order. Both match
 * ids exactly and pass over ids no voice has, so the voices must be declared before they are
 * called.
 */
#include "abc/voices.h"

#include <algorithm>

namespace stavix {

namespace {

std::string_view WithoutBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The id: the first word of the value.
std::string_view IdOf(std::string_view value) {
  value = WithoutBlanks(value);
  std::size_t end = 0;
  while (end < value.size() && !IsBlank(value[end])) ++end;
  return value.substr(0, end);
}

// The value of a property written name="First violin" or name=Violin; empty when absent.
Text PropertyValue(std::string_view value, std::string_view property) {
  for (std::size_t at = value.find(property); at != std::string_view::npos; at = value.find(property, at + 1)) {
    // A match inside a longer word does not count: "nm=" is also found in "snm=Vl", where the "s"
    // before it sends the search on.
    if (at > 0 && !IsBlank(value[at - 1])) continue;
    std::string_view rest = value.substr(at + property.size());
    std::size_t end;
    if (!rest.empty() && rest.front() == '"') {
      rest.remove_prefix(1);
      // Without a closing quote, find gives npos and the value runs to the end of the text.
      end = std::min(rest.find('"'), rest.size());
    } else {
      end = 0;
      while (end < rest.size() && !IsBlank(rest[end])) ++end;
    }
    return Text(WithoutBlanks(rest.substr(0, end)));
  }
  return Text();
}

// The properties after the id, without the names (the rest may name a clef).
Text PropertiesOf(std::string_view value) {
  value = WithoutBlanks(value);
  value.remove_prefix(IdOf(value).size());
  Text rest;
  while (!value.empty()) {
    while (!value.empty() && IsBlank(value.front())) value.remove_prefix(1);
    std::size_t end = 0;
    bool quoted = false;
    // Blanks inside quotes do not end a token, so name="First violin" is dropped whole and a
    // clef=bass after it is kept.
    while (end < value.size() && (quoted || !IsBlank(value[end]))) {
      if (value[end] == '"') quoted = !quoted;
      ++end;
    }
    const std::string_view token = value.substr(0, end);
    value.remove_prefix(end);
    if (token.empty() || token.starts_with("name=") || token.starts_with("nm=") || token.starts_with("snm=") ||
        token.starts_with("subname=")) {
      continue;
    }
    if (!rest.empty()) rest.Append(' ');
    rest.Append(token);
  }
  return rest;
}

}  // namespace

std::size_t DeclareVoice(TuneHeader& header, std::string_view value) {
  const std::string_view id = IdOf(value);
  Text name = PropertyValue(value, "name=");
  if (name.empty()) name = PropertyValue(value, "nm=");
  Text short_name = PropertyValue(value, "snm=");
  if (short_name.empty()) short_name = PropertyValue(value, "subname=");
  for (std::size_t k = 0; k < header.voice_count; ++k) {
    // A repeated id keeps its index and its first properties; only names that are still empty are
    // filled in.
    if (header.voices[k].id == id) {
      if (header.voices[k].name.empty()) header.voices[k].name = name;
      if (header.voices[k].short_name.empty()) header.voices[k].short_name = short_name;
      return k;
    }
  }
  // With the list full, a new id is not stored and its music goes by the last voice's index.
  if (header.voice_count == header.voices.size()) return header.voice_count - 1;
  header.voices[header.voice_count] = {Text(id), name, PropertiesOf(value), short_name};
  return header.voice_count++;
}

void DeclareInlineVoices(TuneHeader& header, std::string_view line) {
  if (line.find("[V:") == std::string_view::npos) return;
  bool annotation = false;
  for (std::size_t at = 0; at + 3 < line.size(); ++at) {
    // A "[V:" between quotes is annotation text and declares nothing.
    if (line[at] == '"') annotation = !annotation;
    if (annotation || line.substr(at, 3) != "[V:") continue;
    // A field without ']' runs to the end of the line. The close is at least three characters past
    // the opening, so the length below cannot wrap round.
    const std::size_t close = std::min(line.find(']', at), line.size());
    DeclareVoice(header, line.substr(at + 3, close - at - 3));
    // Going on from the bracket keeps quotes inside the field, as in [V:1 name="Violin"], from
    // switching the annotation state.
    at = close;
  }
}

// An unknown id gives the last voice, as DeclareVoice does when the list is full. A result of 0
// does not prove that a voice exists, since an empty list gives it too.
std::size_t VoiceIndex(const TuneHeader& header, std::string_view value) {
  const std::string_view id = IdOf(value);
  for (std::size_t k = 0; k < header.voice_count; ++k) {
    if (header.voices[k].id == id) return k;
  }
  return header.voice_count == 0 ? 0 : header.voice_count - 1;  // a voice beyond the last joins it
}

Text VoiceLabel(const Voice& voice) { return voice.name.empty() ? voice.id : voice.name; }

std::optional<Text> ScoreDirective(std::string_view line) {
  for (const std::string_view directive : {std::string_view("%%score"), std::string_view("%%staves")}) {
    if (!line.starts_with(directive)) continue;
    const std::string_view rest = line.substr(directive.size());
    // A longer word that merely begins with the directive is not taken for it.
    if (!rest.empty() && !IsBlank(rest.front())) continue;
    // A directive with nothing after it gives an empty text rather than nullopt, so in
    // ReadTuneHeader it clears an earlier order.
    return Text(WithoutBlanks(rest.substr(0, std::min(rest.find('%'), rest.size()))));
  }
  return std::nullopt;
}

std::vector<std::size_t> StaffOrder(const TuneHeader& header) {
  std::vector<std::size_t> order;
  const std::string_view score = header.score_order.view();
  std::size_t at = 0;
  while (at < score.size()) {
    // An id runs up to a blank or a sign of grouping.
    const auto is_sign = [](char c) {
      return IsBlank(c) || std::string_view("(){}[]|*").find(c) != std::string_view::npos;
    };
    if (is_sign(score[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < score.size() && !is_sign(score[end])) ++end;
    const std::string_view id = score.substr(at, end - at);
    for (std::size_t k = 0; k < header.voice_count; ++k) {
      // A voice named twice keeps its first place, so no index stands in the order more than once.
      if (header.voices[k].id == id && std::find(order.begin(), order.end(), k) == order.end()) order.push_back(k);
    }
    at = end;
  }
  // With S, A, T and B declared and the score "T S", the order so far is 2, 0 and this adds 1, 3.
  for (std::size_t k = 0; k < header.voice_count; ++k) {
    if (std::find(order.begin(), order.end(), k) == order.end()) order.push_back(k);
  }
  return order;
}

std::optional<std::size_t> StaffLeader(const TuneHeader& header, std::size_t voice) {
  const std::string_view score = header.score_order.view();
  std::optional<std::size_t> leader;
  bool in_group = false;
  std::size_t at = 0;
  while (at < score.size()) {
    const char c = score[at];
    if (c == '(' || c == ')') {
      in_group = c == '(';
      // Either parenthesis drops the leader, so it cannot pass from one group to the next.
      leader.reset();
      ++at;
      continue;
    }
    if (IsBlank(c) || std::string_view("{}[]|*").find(c) != std::string_view::npos) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < score.size() && !IsBlank(score[end]) &&
           std::string_view("(){}[]|*").find(score[end]) == std::string_view::npos) {
      ++end;
    }
    const std::string_view id = score.substr(at, end - at);
    at = end;
    std::optional<std::size_t> named;
    for (std::size_t k = 0; k < header.voice_count; ++k) {
      if (header.voices[k].id == id) named = k;
    }
    if (!named || !in_group) continue;
    if (!leader) {
      leader = named;
    } else if (*named == voice && *leader != voice) {
      return leader;
    }
  }
  return std::nullopt;
}

}  // namespace stavix
