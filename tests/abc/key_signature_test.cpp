#include "abc/key_signature.h"

#include <gtest/gtest.h>

#include "core/fatal_error.h"
#include "support/conversion.h"

namespace stavix {
namespace {

constexpr int kNone = kNoKeySignature;

struct KeyCase {
  const char* key_field;
  int sharps;  // kNone: no key signature object
  int pipes_mode;
  const char* unknown_mode;  // the text of "Unknown key signature", or nullptr
};

TEST(KeySignature, ReadsEveryFormOfTheKeyField) {
  const KeyCase cases[] = {
      // No key signature, and the bagpipe keys.
      {"", kNone, 0, nullptr},
      {"   ", kNone, 0, nullptr},
      {"HP", kNone, 1, nullptr},
      {"H P", kNone, 1, nullptr},
      {"Hp", 2, 2, nullptr},
      {"hp", 0, 0, "p"},
      {"hP", 0, 0, "p"},
      // Major and minor keys.
      {"C", 0, 0, nullptr},
      {"G", 1, 0, nullptr},
      {"B", 5, 0, nullptr},
      {"b", 5, 0, nullptr},  // the 'b' after the tonic letter only
      {"Bb", -2, 0, nullptr},
      {"bb", -2, 0, nullptr},
      {"F#", 6, 0, nullptr},
      {"C#", 7, 0, nullptr},
      {"Cb", -7, 0, nullptr},
      {"F#m", 3, 0, nullptr},
      {"G#m", 5, 0, nullptr},
      {"Bbm", -5, 0, nullptr},
      {"e#", 0, 0, nullptr},   // in neither table
      {"D#", 0, 0, nullptr},   // a minor tonic only
      {"A m", 0, 0, nullptr},  // blanks are ignored
      {"Aion", 3, 0, nullptr},
      {"Amaj", 3, 0, nullptr},
      {"Amajor", 3, 0, nullptr},
      {"AMAJ", 3, 0, nullptr},
      {"Amin", 0, 0, nullptr},
      {"Aminor", 0, 0, nullptr},
      {"Am", 0, 0, nullptr},
      {"AM", 0, 0, nullptr},
      {"Gmajor", 1, 0, nullptr},
      // Modes shift the count of the major key.
      {"Ador", 1, 0, nullptr},
      {"Ebmix", -4, 0, nullptr},
      {"Dphr", -2, 0, nullptr},
      {"Eaeo", 1, 0, nullptr},
      {"G mixolydi", 0, 0, nullptr},
      {"C#lyd", 8, 0, nullptr},
      {"Cbloc", -12, 0, nullptr},
      {"Xdor", -2, 0, nullptr},
      // Modes that cannot be read.
      {"none", 0, 0, "one"},
      {"C clef=bas", 0, 0, "cle"},
      {"Ami", 0, 0, "mi"},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(std::string("key field '") + c.key_field + "'");
    ConversionState state;
    state.header.key_field = c.key_field;
    state.scan.pipes_mode = 1;  // whatever the previous staff left
    if (c.unknown_mode != nullptr) {
      try {
        ReadKey(state);
        ADD_FAILURE() << "no fatal exit";
      } catch (const FatalError& error) {
        EXPECT_EQ(error.message, std::string("Unknown key signature: \"") + c.unknown_mode + "\"");
      }
      continue;
    }
    EXPECT_EQ(ReadKey(state), c.sharps);
    EXPECT_EQ(state.scan.pipes_mode, c.pipes_mode);
    EXPECT_EQ(state.header.key_field, c.key_field);  // the key field itself never changes
  }
}

TEST(KeySignature, UnknownModeEndsTheRunWithItsMessage) {
  const MemoryRun run = testing::Convert(testing::Tune("K: C xyz", "CDEF|"));
  EXPECT_EQ(run.status, 1);
  EXPECT_FALSE(run.output_left);
  EXPECT_EQ(testing::LastLine(run), "Writing objects...Unknown key signature: \"xyz\"");
}

}  // namespace
}  // namespace stavix
