/*
 * Turns command-line arguments into a list of ABC files and, unless they are only to be listed,
 * the folder their tunes go to. Parsing touches no files and answers nullopt for a malformed
 * command. Expanding the inputs then replaces each folder by its .abc files and, when several
 * files result, gives each a prefix from its name.
 */
#include "driver/collection_command.h"

#include <map>

#include "core/fatal_error.h"
#include "system/folder_listing.h"

namespace stavix {

namespace {

// The file's name without its folders and its last extension.
std::string Stem(const std::string& path) {
  std::size_t start = path.find_last_of("/\\");
  start = start == std::string::npos ? 0 : start + 1;
  std::string name = path.substr(start);
  // Only the last extension goes: "in/jigs.v2.abc" gives "jigs.v2". A dot in first place is kept,
  // so ".abc" does not become an empty stem.
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

std::string Lowered(std::string text) {
  for (char& c : text) {
    // Only ASCII letters change; names that differ in the case of other letters still count as
    // different.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return text;
}

}  // namespace

std::optional<CollectionCommand> ReadCollectionCommand(std::span<const std::string> arguments) {
  CollectionCommand command;
  std::vector<std::string> names;
  bool options = true;
  for (const std::string& argument : arguments) {
    if (options && argument == "--") {
      // From here on, arguments that begin with "--" are names, a second "--" included.
      options = false;
    } else if (options && argument == "--list") {
      command.list = true;
    } else if (options && argument == "--replace") {
      command.replace = true;
    } else if (options && argument.starts_with("--")) {
      return std::nullopt;
    } else {
      names.push_back(argument);
    }
  }
  if (command.list) {
    if (command.replace || names.empty()) return std::nullopt;
    command.inputs = std::move(names);
    return command;
  }
  // The last name is the output folder, so at least one input must precede it.
  if (names.size() < 2) return std::nullopt;
  command.folder = names.back();
  names.pop_back();
  command.inputs = std::move(names);
  return command;
}

std::vector<AbcInput> FindAbcInputs(const std::vector<std::string>& inputs) {
  std::vector<AbcInput> found;
  for (const std::string& name : inputs) {
    if (!IsFolder(name)) {
      found.push_back({name, {}});
      continue;
    }
    std::string reason;
    const std::optional<std::vector<std::string>> files = FilesWithExtension(name, ".abc", reason);
    if (!files) FatalExit("cannot read folder " + name + ": " + reason);
    for (const std::string& file : *files) found.push_back({file, {}});
  }
  // A lone file keeps an empty prefix, even when it came from a folder.
  if (found.size() < 2) return found;
  std::map<std::string, std::string> by_stem;  // lowered: a file system may not tell the cases apart
  for (AbcInput& input : found) {
    const std::string stem = Stem(input.path);
    // emplace keeps the earlier entry, so the message can name both files: "a/Jigs.abc" and
    // "b/jigs.abc" clash on "jigs", as does one file given twice.
    const auto [earlier, added] = by_stem.emplace(Lowered(stem), input.path);
    if (!added) {
      FatalExit("the tunes of " + earlier->second + " and " + input.path +
                " would take each other's names: convert them into separate folders");
    }
    input.prefix = stem + "_";
  }
  return found;
}

}  // namespace stavix
