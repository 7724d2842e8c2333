// nwdump: prints an NW file in readable form, as JSON, as the notes it plays,
// or checks its structure.
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "core/records.h"
#include "driver/posix_file_system.h"
#include "driver/standard_streams.h"
#include "driver/whole_files.h"
#include "inspect/nw_dump.h"
#include "inspect/nw_notes.h"
#include "inspect/nw_reader.h"

namespace {

constexpr const char* kUsage =
    "usage: nwdump FILE.nw           print every record in readable form\n"
    "       nwdump --json FILE.nw    print the same as JSON\n"
    "       nwdump --notes FILE.nw   print what a musician plays from the page, staff by staff\n"
    "       nwdump --check FILE.nw   check the structure; one line per problem\n";

int Dump(const std::string& mode, const std::string& path) {
  stavix::PosixFileSystem files;
  std::vector<std::uint8_t> bytes;
  std::string reason;
  // One byte more than an NW file can hold tells a longer file from the largest one.
  switch (stavix::ReadWholeFile(files, path, stavix::kLargestNwFile + 1, bytes, reason)) {
    case stavix::WholeRead::kRead: break;
    case stavix::WholeRead::kNotOpened: std::cerr << "nwdump: cannot open " << path << ": " << reason << "\n"; return 1;
    case stavix::WholeRead::kNotRead: std::cerr << "nwdump: cannot read " << path << ": " << reason << "\n"; return 1;
  }
  if (mode == "--check") {
    const std::vector<std::string> problems = stavix::CheckNwFile(bytes);
    for (const std::string& problem : problems) std::cout << path << ": " << problem << "\n";
    if (problems.empty()) std::cout << path << ": sound NW file\n";
    return problems.empty() ? 0 : 1;
  }
  std::string error;
  const std::optional<stavix::NwFile> file = stavix::ReadNwFile(bytes, error);
  if (!file) {
    std::cerr << "nwdump: " << path << ": " << error << "\n";
    return 1;
  }
  if (mode == "--notes") {
    std::cout << stavix::FormatPlayedNotes(stavix::ReadPlayedNotes(*file));
  } else {
    std::cout << (mode == "--json" ? stavix::DumpNwFileJson(*file) : stavix::DumpNwFile(*file));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  stavix::OpenClosedStandardStreams();
  std::string mode;
  std::string path;
  if (argc == 2) {
    path = argv[1];
  } else if (argc == 3 && (std::string(argv[1]) == "--json" || std::string(argv[1]) == "--check" ||
                        std::string(argv[1]) == "--notes")) {
    mode = argv[1];
    path = argv[2];
  } else {
    std::cerr << kUsage;
    return 2;
  }
  try {
    return Dump(mode, path);
  } catch (const std::bad_alloc&) {
    std::cerr << "nwdump: Out of memory.\n";
    return 1;
  }
}
