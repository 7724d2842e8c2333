// The nw2midi program itself: its statuses, its one-line messages, and that
// it writes a whole new file or none.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "nwfile/nw_reader.h"
#include "play/midi_file.h"
#include "play/performance.h"
#include "support/conversion.h"
#include "support/temp_folder.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

// Runs the built program through the shell inside the test's own folder, so its exit status,
// messages and files are seen as a user would see them.
class Nw2Midi : public testing::TempFolderTest {
 protected:
  // The program starts in the folder, so file names in the arguments and messages stay relative
  // and redirected output lands there too. If cd fails, the command is not run and the status is
  // not 0. Gives -1 when the shell did not exit normally, which matches no expected status.
  int Run(const std::string& command) const {
    const int status = std::system(("cd '" + folder_.string() + "' && " + command).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(Nw2Midi, ExitStatusesMessagesAndNoOverwriting) {
  const MemoryRun run = testing::Convert(testing::Tune("L:1/4\nK:G", "|:GA:|B|"));
  const std::string bytes(run.output.begin(), run.output.end());
  WriteFile("tune.nw", bytes);
  // Five bytes less cuts into the last 22-byte record, while the header still promises all of it.
  WriteFile("short.nw", bytes.substr(0, bytes.size() - 5));
  WriteFile("letter.nw", "Dear reader, this is no NW file at all.\n");
  WriteFile("taken.mid", "keep me");
  // A folder exists but cannot be read as a file, which gives a different message from a missing
  // one.
  fs::create_directory(folder_ / "folder.nw");
  struct Case {
    std::string arguments;
    int status;
    std::string message;  // the start of what standard error shows; "" for nothing
  };
  // The cases share one folder and run in order. The existing taken.mid is reported even in a
  // build without FluidSynth, so that check comes before the one for sound support.
  const Case cases[] = {
      {"tune.nw tune.mid", 0, ""},
      {"tune.nw taken.mid", 1, "nw2midi: taken.mid already exists"},
      {"missing.nw out1.mid", 1, "nw2midi: cannot open missing.nw"},
      {"folder.nw out2.mid", 1, "nw2midi: cannot read folder.nw"},
      {"short.nw out3.mid", 1, "nw2midi: short.nw: truncated NW file"},
      {"letter.nw out4.mid", 1, "nw2midi: letter.nw: not an NW file"},
      {"tune.nw no/such/folder.mid", 1, "nw2midi: "},
#ifdef STAVIX_HAVE_FLUIDSYNTH
      {"--wav tune.nw tune.wav", 0, ""},
#else
      {"--wav tune.nw tune.wav", 1, "nw2midi: this nw2midi was built without FluidSynth"},
#endif
      {"--wav tune.nw taken.mid", 1, "nw2midi: taken.mid already exists"},
      {"--wav tune.nw", 2, "usage: nw2midi FILE.nw OUT.mid"},
      {"tune.nw", 2, "usage: nw2midi FILE.nw OUT.mid"},
      {"--frobnicate tune.nw x.mid", 2, "usage: nw2midi FILE.nw OUT.mid"},
      {"", 2, "usage: nw2midi FILE.nw OUT.mid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    fs::remove(folder_ / "error.txt");
    EXPECT_EQ(Run("'" STAVIX_NW2MIDI_BINARY "' " + c.arguments + " 2> error.txt"), c.status);
    const std::string error = ReadFile("error.txt");
    if (c.message.empty()) {
      EXPECT_EQ(error, "");
    } else {
      // rfind from position 0 can match at the start alone, so this tests a prefix.
      EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
      if (c.status != 2) {  // a usage is a line a form
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
      }
    }
  }
  std::string error;
  const std::optional<NwFile> file = ReadNwFile(run.output, error);
  ASSERT_TRUE(file.has_value()) << error;
  // The expected bytes come from the same steps called directly: read the page, perform it, make
  // the MIDI file.
  EXPECT_EQ(ReadFile("tune.mid"), MidiFileBytes(PerformPage(*file)));
  EXPECT_EQ(ReadFile("taken.mid"), "keep me");
  // Runs that failed on their input must not leave an output file behind.
  for (const char* name : {"out1.mid", "out2.mid", "out3.mid", "out4.mid"}) {
    EXPECT_FALSE(fs::exists(folder_ / name)) << name;
  }
  // --help and --version answer on standard output with status 0.
  EXPECT_EQ(Run("'" STAVIX_NW2MIDI_BINARY "' --version > version.txt"), 0);
  EXPECT_EQ(ReadFile("version.txt"), "nw2midi (STAVIX) 1.3\n");
  EXPECT_EQ(Run("'" STAVIX_NW2MIDI_BINARY "' --help > version.txt"), 0);
  EXPECT_EQ(ReadFile("version.txt").rfind("usage: nw2midi FILE.nw OUT.mid", 0), 0u);
  fs::remove(folder_ / "version.txt");
#ifdef STAVIX_HAVE_FLUIDSYNTH
  EXPECT_EQ(ReadFile("tune.wav").substr(0, 4), "RIFF");
  // The five entries made above, then tune.mid, tune.wav and error.txt, which stays from the last
  // case.
  EXPECT_EQ(Entries().size(), 8u) << "no temporary file is left";
#else
  // The same entries without tune.wav: five made above, tune.mid and error.txt.
  EXPECT_EQ(Entries().size(), 7u) << "no temporary file is left";
#endif
}

}  // namespace
}  // namespace stavix
