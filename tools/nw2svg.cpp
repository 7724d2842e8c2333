// nw2svg: draws the page of an NW file as an SVG picture.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "driver/posix_file_system.h"
#include "driver/whole_files.h"
#include "driver/standard_streams.h"
#include "inspect/nw_reader.h"
#include "inspect/nw_svg.h"

namespace {

constexpr const char* kUsage =
    "usage: nw2svg FILE.nw OUT.svg   draw the page of an NW file as SVG (OUT.svg must not exist)\n";

}  // namespace

int main(int argc, char** argv) {
  stavix::OpenClosedStandardStreams();
  if (argc != 3) {
    std::cerr << kUsage;
    return 2;
  }
  const std::string input = argv[1];
  const std::string output = argv[2];
  stavix::PosixFileSystem files;
  std::vector<std::uint8_t> bytes;
  std::string reason;
  switch (stavix::ReadWholeFile(files, input, bytes, reason)) {
    case stavix::WholeRead::kRead: break;
    case stavix::WholeRead::kNotOpened: std::cerr << "nw2svg: cannot open " << input << ": " << reason << "\n"; return 1;
    case stavix::WholeRead::kNotRead: std::cerr << "nw2svg: cannot read " << input << ": " << reason << "\n"; return 1;
  }
  std::string error;
  const std::optional<stavix::NwFile> file = stavix::ReadNwFile(bytes, error);
  if (!file) {
    std::cerr << "nw2svg: " << input << ": " << error << "\n";
    return 1;
  }
  if (!stavix::WriteNewFile(files, output, stavix::RenderSvg(*file), error)) {
    std::cerr << "nw2svg: " << error << "\n";
    return 1;
  }
  return 0;
}
