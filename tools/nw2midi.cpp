// nw2midi: plays the page of an NW file into a Standard MIDI File.
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "core/page_geometry.h"
#include "driver/command_line.h"
#include "driver/nw_file_input.h"
#include "nwfile/nw_reader.h"
#ifdef STAVIX_HAVE_FLUIDSYNTH
#include "play/audio_render.h"
#endif
#include "core/fatal_error.h"
#include "play/midi_file.h"
#include "play/performance.h"
#include "system/console.h"
#include "system/program_shell.h"
#include "system/signal_guard.h"
#include "system/whole_files.h"

namespace {

// One line on standard error; the names in it show control characters as '?'.
void Fail(const std::string& text) { stavix::WriteStandardError(stavix::ConsoleSafe("nw2midi: " + text) + "\n"); }

constexpr const char* kUsage =
    "usage: nw2midi FILE.nw OUT.mid         play the page of an NW file into a MIDI file (OUT.mid must not exist)\n"
    "       nw2midi --wav FILE.nw OUT.wav   play it into a WAVE file through FluidSynth\n"
    "       nw2midi --help | --version\n";

// The sound of the performance; this build may have been made without FluidSynth.
std::string Sound(const stavix::Performance& performance) {
#ifdef STAVIX_HAVE_FLUIDSYNTH
  return stavix::RenderWav(performance);
#else
  (void)performance;
  // Control must not come back from this call, because no return statement follows it. Play reads
  // and performs the page before it gets here, so a bad input file is reported ahead of the absent
  // WAVE support.
  stavix::FatalExit("this nw2midi was built without FluidSynth: it writes no WAVE file");
#endif
}

// Builds the whole result in memory before the output is touched, so a page that cannot be
// performed never leads to a new file. A failure prints one line and gives 1; running out of
// memory is left to main.
int Play(bool wav, const std::string& input, const std::string& output) {
  stavix::NativeFileSystem files;
  std::string failure;
  const std::optional<stavix::NwFile> file = stavix::ReadNwFileNamed(files, input, failure);
  if (!file) {
    Fail(failure);
    return 1;
  }
  std::string played;
  try {
    const stavix::Performance performance = stavix::PerformPage(*file);
    played = wav ? Sound(performance) : stavix::MidiFileBytes(performance);
  } catch (const stavix::FatalError& refused) {
    Fail(refused.message);
    return 1;
  }
  // The guard covers just the write, and it is released whether that succeeded or not, before the
  // result is looked at.
  stavix::InstallSignalGuard("nw2midi");  // an interrupt leaves no unfinished file
  const bool written = stavix::WriteNewFile(files, output, played, failure);
  stavix::ReleaseSignalGuard();
  if (!written) {
    Fail(failure);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  stavix::OpenClosedStandardStreams();
  const std::vector<std::string> arguments = stavix::ProgramArguments(argc, argv);
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "--version")) {
    stavix::WriteStandardOutput(arguments[0] == "--help" ? std::string(kUsage) : stavix::VersionLine("nw2midi"));
    return stavix::ProgramStatus("nw2midi", 0);
  }
  // The option counts only as the first of exactly three arguments. With "--wav a.nw" wav is
  // false, and the next test sends the two arguments to the usage text instead of taking "--wav"
  // for an input file.
  const bool wav = arguments.size() == 3 && arguments[0] == "--wav";
  if (!wav && (arguments.size() != 2 || arguments[0] == "--wav")) {
    stavix::WriteStandardError(kUsage);
    return 2;
  }
  // Stays 1 when memory runs out, since Play then returns nothing to assign.
  int status = 1;
  try {
    // The option shifts both names by one: input and output are arguments 1 and 2 with it, 0 and 1
    // without it.
    status = Play(wav, arguments[wav ? 1 : 0], arguments[wav ? 2 : 1]);
  } catch (const std::bad_alloc&) {
    Fail("Out of memory.");
  }
  return stavix::ProgramStatus("nw2midi", status);
}
