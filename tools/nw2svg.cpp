// nw2svg: draws the page of an NW file as an SVG picture.
#include <optional>
#include <string>
#include <vector>

#include "driver/program_shell.h"
#include "driver/signal_guard.h"
#include "driver/whole_files.h"
#include "inspect/nw_reader.h"
#include "inspect/nw_svg.h"

namespace {

constexpr const char* kUsage =
    "usage: nw2svg FILE.nw OUT.svg   draw the page of an NW file as SVG (OUT.svg must not exist)\n";

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = stavix::ProgramArguments(argc, argv);
  if (arguments.size() != 2) {
    stavix::WriteStandardError(kUsage);
    return 2;
  }
  const std::string& input = arguments[0];
  const std::string& output = arguments[1];
  stavix::NativeFileSystem files;
  std::vector<std::uint8_t> bytes;
  std::string reason;
  switch (stavix::ReadWholeFile(files, input, bytes, reason)) {
    case stavix::WholeRead::kRead: break;
    case stavix::WholeRead::kNotOpened:
      stavix::WriteStandardError("nw2svg: cannot open " + input + ": " + reason + "\n");
      return 1;
    case stavix::WholeRead::kNotRead:
      stavix::WriteStandardError("nw2svg: cannot read " + input + ": " + reason + "\n");
      return 1;
  }
  std::string error;
  const std::optional<stavix::NwFile> file = stavix::ReadNwFile(bytes, error);
  if (!file) {
    stavix::WriteStandardError("nw2svg: " + input + ": " + error + "\n");
    return 1;
  }
  stavix::InstallSignalGuard();  // an interrupt erases the unfinished picture
  const bool written = stavix::WriteNewFile(files, output, stavix::RenderSvg(*file), error);
  stavix::ReleaseSignalGuard();
  if (!written) {
    stavix::WriteStandardError("nw2svg: " + error + "\n");
    return 1;
  }
  return 0;
}
