// stavix-all's command line: the ABC files (or folders of them) and the
// folder the NW files go to, or a listing of the tunes.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace stavix {

struct CollectionCommand {
  bool list = false;                // --list: the tunes listed, nothing converted
  bool replace = false;             // --replace: files already there replaced when their bytes change
  std::vector<std::string> inputs;  // ABC files and folders, as given
  std::string folder;               // where the NW files go; empty for a listing
};

// Reads `[--replace] INPUT... OUTDIR` or `--list INPUT...`; "--" ends the
// options. Nothing for any other command line (an option it does not know,
// too few names): the usage is printed.
std::optional<CollectionCommand> ReadCollectionCommand(std::span<const std::string> arguments);

struct AbcInput {
  std::string path;
  std::string prefix;  // before its tunes' file names; empty for one ABC file alone
};

// The ABC files the inputs name: a folder gives its *.abc files (any case of
// the extension), in the order of their names; any other name is taken as a
// file. With more than one file, each one's tunes are named after it:
// "jigs_" for jigs.abc, a name that no tune of another file can have. Throws
// FatalError for a folder that cannot be read, or two files of the same name
// (in any case) whose tunes would take each other's names.
std::vector<AbcInput> FindAbcInputs(const std::vector<std::string>& inputs);

}  // namespace stavix
