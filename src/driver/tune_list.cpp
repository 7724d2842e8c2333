/*
 * Lists the tunes of ABC inputs as tab-separated lines with a count at the end. ListTunes walks an
 * input line by line; at an X: line outside a text block it reads the header that follows, returns
 * to just after the X: line and passes the tune to a callback. RunTuneList supplies the callback
 * that prints, and goes on after a file that fails. Only the outer walk counts lines, so the
 * header reading must be undone before it continues.
 */
#include "driver/tune_list.h"

#include <string_view>
#include <vector>

#include "abc/abc_input.h"
#include "abc/lyrics.h"
#include "abc/text_blocks.h"
#include "abc/tune_header.h"
#include "abc/tune_search.h"
#include "core/fatal_error.h"
#include "driver/collection_command.h"
#include "driver/command_line.h"
#include "driver/driver.h"
#include "system/console.h"

namespace stavix {

namespace {

// The field as the console shows it, a tab too as '?': it parts the columns.
std::string Column(std::string_view text) {
  std::string safe = ConsoleSafe(text);
  for (char& c : safe) {
    if (c == '\t') c = '?';
  }
  return safe;
}

}  // namespace

std::size_t ListTunes(ByteSource& input, const std::function<void(const ListedTune&)>& each) {
  SharedSourceReader source(input);
  AbcReader reader(source);
  std::uint64_t line_number = 0;
  std::size_t tunes = 0;
  bool in_text_block = false;
  while (!AtEndOfInput(reader)) {
    ++line_number;
    ListedTune tune;
    tune.line = line_number;
    const std::string_view line = ReadLine(reader);
    if (ReadAsText(line, in_text_block)) continue;
    try {
      tune.number = ReadXLineNumber(line);
      if (!tune.number) continue;
    } catch (const FatalError&) {
      // an X: line without a number still starts a tune, one that cannot be converted
    }
    const std::uint64_t resume = InputOffset(reader);
    TuneHeader header;
    std::vector<WordsLine> words;
    try {
      ReadTuneHeader(header, words, reader);
    } catch (const FatalError&) {
    }
    tune.title = header.title.str();
    tune.meter = header.meter_field.str();
    tune.key = header.key_field.str();
    tune.rhythm = header.rhythm.str();
    RewindTo(reader, resume);
    ++tunes;
    each(tune);
  }
  return tunes;
}

std::string DescribeListedTune(const ListedTune& tune) {
  std::string text = "X:" + (tune.number ? std::to_string(*tune.number) : std::string("?"));
  text += "\t" + Column(tune.title);
  text += "\tM:" + Column(tune.meter);
  text += "\tK:" + Column(tune.key);
  text += "\tR:" + Column(tune.rhythm);
  text += "\tline " + std::to_string(tune.line);
  return text;
}

std::string DescribeTuneCount(std::size_t tunes) { return std::to_string(tunes) + (tunes == 1 ? " tune." : " tunes."); }

int RunTuneList(const std::vector<std::string>& names, FileSystem& files, Console& console,
                const std::function<void(const std::string&)>& errors) {
  int status = 0;
  std::vector<AbcInput> inputs;
  try {
    inputs = FindAbcInputs(names);
  } catch (const FatalError& error) {
    errors(error.message);
    return 1;
  }
  std::size_t tunes = 0;
  for (const AbcInput& abc : inputs) {
    const std::string before = inputs.size() > 1 ? Column(abc.path) + "\t" : std::string();
    // Both stand outside the try so that the handler can tell two cases apart: without an input
    // the reason is in `fault`, otherwise the input's own Fault() has it.
    std::unique_ptr<ByteSource> input;
    FileFault fault;
    try {
      input = OpenInput(files, WithDefaultExtension(abc.path, ".abc"), fault);
      tunes +=
          ListTunes(*input, [&](const ListedTune& tune) { PrintLine(console, before + DescribeListedTune(tune)); });
    } catch (const FatalError& error) {
      errors(WithReadFault(error, input ? input->Fault() : fault.reason).message);
      status = 1;
    }
  }
  std::string count = DescribeTuneCount(tunes);
  // Goes in before the full stop: "40 tunes." becomes "40 tunes in 3 files."
  if (inputs.size() > 1) count.insert(count.size() - 1, " in " + std::to_string(inputs.size()) + " files");
  PrintLine(console, count);
  return status;
}

}  // namespace stavix
