/*
 * Follows a K: field from its text to the signature that is shown, the alteration each letter
 * plays and the clef shift. ReadKeyProperties takes the value apart, StoreKeyField or TakeKeyField
 * puts the parts into the header or the conversion state, and ReadKey and ReadKeySignature work
 * from the header alone. Letter tables run from C to B throughout. The last test runs whole
 * conversions to see how an unknown key ends them.
 */
#include "abc/key_signature.h"

#include <gtest/gtest.h>

#include "core/fatal_error.h"
#include "scan/field_application.h"
#include "support/conversion.h"

namespace stavix {
namespace {

constexpr int kNone = kNoKeySignature;

// When unknown_mode is set, ReadKey must throw, and sharps and pipes_mode are not compared.
struct KeyCase {
  const char* key_field;
  int sharps;  // kNone: no key signature object
  int pipes_mode;
  const char* unknown_mode;  // the text of "Unknown key signature", or nullptr
};

TEST(KeySignature, ReadsEveryFormOfTheKeyField) {
  // Sharps count up and flats down, and a mode shifts the major count: A has 3 and dorian takes 2,
  // so "Ador" is 1; "Ebmix" is -3 - 1 = -4. G# lies at 8 on the circle of fifths, so "G#dor" gives
  // 6, while "G#" as a major key is refused. For a bad tonic the message quotes the whole value
  // without blanks; for a mode that cannot be read it quotes at most three characters after the
  // tonic, so "none" gives "one".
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
      // A tonic the tables lack counts on the circle of fifths.
      {"G#dor", 6, 0, nullptr},
      // A tonic that is no note, or a key of more than seven sharps or flats, names no key.
      {"Q", 0, 0, "Q"},
      {"Hmaj", 0, 0, "Hmaj"},
      {"H", 0, 0, "H"},
      {"Xdor", 0, 0, "Xdor"},
      {"e#", 0, 0, "e#"},
      {"D#", 0, 0, "D#"},  // a minor tonic only
      {"G #", 0, 0, "G#"},
      {"Dbmin", 0, 0, "Dbmin"},
      {"Fbmaj", 0, 0, "Fbmaj"},
      // Modes that cannot be read.
      {"none", 0, 0, "one"},
      {"C clef=bas", 0, 0, "cle"},
      {"Ami", 0, 0, "mi"},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(std::string("key field '") + c.key_field + "'");
    TuneHeader header;
    header.key_field = c.key_field;
    if (c.unknown_mode != nullptr) {
      try {
        ReadKey(header);
        ADD_FAILURE() << "no fatal exit";
      } catch (const FatalError& error) {
        EXPECT_EQ(error.message, std::string("Unknown key signature: \"") + c.unknown_mode + "\"");
      }
      continue;
    }
    const KeyOfField key = ReadKey(header);
    EXPECT_EQ(key.sharps, c.sharps);
    EXPECT_EQ(static_cast<int>(key.pipes), c.pipes_mode);
    EXPECT_EQ(header.key_field, c.key_field);  // the key field itself never changes
  }
}

// Alterations by letter, C to B, as "+" sharp, "-" flat, "=" natural, "." none.
std::string Letters(const std::array<std::int8_t, 7>& alterations) {
  std::string text;
  for (std::int8_t a : alterations) {
    // x is a double sharp and b a double flat. kNoAccidental is told apart from 0 because a letter
    // the field does not mention differs from one it makes natural. Any other number becomes '?',
    // which matches no table entry.
    text += a == kNoAccidental ? '.' : a == 0 ? '=' : a == 1 ? '+' : a == -1 ? '-' : a == 2 ? 'x' : a == -2 ? 'b' : '?';
  }
  return text;
}

TEST(KeySignature, KeyPropertiesTakeTheValueApart) {
  struct Case {
    const char* value;
    const char* key;
    bool explicit_signature;
    const char* accidentals;  // C D E F G A B
    int clef_type;            // -1: none named
    int middle;               // -100: no middle=
  };
  // An accidental may follow the key with or without a blank, and its letter may have either case.
  // With exp the tonic is dropped and only the listed accidentals remain. Words that cannot be
  // read, such as "xyz" or "^x", stay in the key text, but an unknown clef= or middle= value is
  // left out. Middle positions count steps from B: d is 2, and B, an octave lower is -7.
  const Case cases[] = {
      {"G", "G", false, ".......", -1, -100},
      {"G mixolydian", "G mixolydian", false, ".......", -1, -100},
      {"D phr ^f", "D phr", false, "...+...", -1, -100},
      {"Dphr ^F", "Dphr", false, "...+...", -1, -100},
      {"A =g", "A", false, "....=..", -1, -100},
      {"C^f^c", "C", false, "+..+...", -1, -100},
      {"Dphr^f", "Dphr", false, "...+...", -1, -100},
      {"D ^^f __b", "D", false, "...x..b", -1, -100},
      {"G exp ^f", "", true, "...+...", -1, -100},
      {"exp _b _e ^f", "", true, "..-+..-", -1, -100},
      {"none", "", false, ".......", -1, -100},
      {"C clef=bass", "C", false, ".......", 1, -100},
      {"F alto", "F", false, ".......", 2, -100},
      {"Bb tenor4", "Bb", false, ".......", 3, -100},
      {"D treble-8", "D", false, ".......", 0, -100},
      {"bass middle=d", "", false, ".......", 1, 2},
      {"C middle=B,", "C", false, ".......", -1, -7},
      {"C middle=x", "C", false, ".......", -1, -100},
      {"Ador clef=perc", "Ador", false, ".......", -1, -100},
      {"C xyz", "C xyz", false, ".......", -1, -100},
      {"C ^x", "C ^x", false, ".......", -1, -100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const KeyProperties key = ReadKeyProperties(c.value);
    EXPECT_EQ(key.key, c.key);
    EXPECT_EQ(key.explicit_signature, c.explicit_signature);
    EXPECT_EQ(Letters(key.accidentals), c.accidentals);
    EXPECT_EQ(key.clef_type ? int(*key.clef_type) : -1, c.clef_type);
    EXPECT_EQ(key.middle_position ? *key.middle_position : -100, c.middle);
  }
}

TEST(KeySignature, TheSignatureShownAndWhatEachLetterPlays) {
  struct Case {
    const char* value;
    int shown;
    const char* shown_letters;  // C D E F G A B
    const char* plays;
  };
  // Accidentals after a key change what is played, not what is shown: "D phr ^f" shows two flats
  // but plays F sharp. An explicit list is shown only if it equals an ordinary signature: "exp ^f
  // ^c" shows 2, whereas two flats with a sharp show none and still play. "C#lyd" counts 8, yet
  // each of the seven letters is raised just once.
  const Case cases[] = {
      {"D", 2, "+==+===", "+==+==="},
      {"Bb", -2, "==-===-", "==-===-"},
      {"D phr ^f", -2, "==-===-", "==-+==-"},
      {"A =g", 3, "+==++==", "+==+==="},
      {"A =g ^^d", 3, "+==++==", "+x=+==="},
      {"C#lyd", 8, "+++++++", "+++++++"},
      {"G exp ^f", 1, "===+===", "===+==="},
      {"exp ^f ^c", 2, "+==+===", "+==+==="},
      {"D exp _b _e ^f", kNone, "=======", "==-+==-"},
      {"exp", kNone, "=======", "======="},
      {"none", kNone, "=======", "======="},
      {"HP", kNone, "=======", "======="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    TuneHeader header;
    // The key has to be stored first, as ReadKeySignature sees nothing but the header.
    StoreKeyField(header, ReadKeyProperties(c.value), ReadKeyProperties(c.value).key);
    const KeySignature signature = ReadKeySignature(header);
    EXPECT_EQ(signature.shown, c.shown);
    EXPECT_EQ(Letters(signature.shown_alterations), c.shown_letters);
    EXPECT_EQ(Letters(signature.alterations), c.plays);
  }
}

TEST(KeySignature, KeyClefsPlaceNotesAtTheirPitch) {
  struct Case {
    const char* value;
    int clef_type;
    int shift;
  };
  // The shift is minus the position of the middle line, counted in steps from B. The bass clef has
  // D, there, 12 steps below, so its shift is 12; alto has C at 6 below and tenor A, at 8 below. A
  // middle= value takes the place of the clef's own line: with middle=d the bass shift is -2.
  const Case cases[] = {
      {"C", 0, 0},        {"C bass", 1, 12},          {"C clef=alto", 2, 6}, {"C tenor", 3, 8},
      {"C treble", 0, 0}, {"C bass middle=d", 1, -2}, {"C middle=c", 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    ConversionState state;
    const KeyProperties key = ReadKeyProperties(c.value);
    TakeKeyField(state, key, key.key);
    EXPECT_EQ(state.scan.clef_type, c.clef_type);
    EXPECT_EQ(state.scan.clef_shift, c.shift);
  }
}

TEST(KeySignature, UnknownKeyEndsTheRunWithItsMessage) {
  const struct {
    const char* key;
    const char* message;
  } cases[] = {
      {"K: C xyz", "Unknown key signature: \"xyz\""},
      {"K:Q", "Unknown key signature: \"Q\""},
      {"K:Hmaj", "Unknown key signature: \"Hmaj\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // The first argument is a whole header line, so each row brings its own K:.
    const MemoryRun run = testing::Convert(testing::Tune(c.key, "CDEF|"));
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(run.output_left);
    // The message continues the progress line, which shows that the key is refused only once the
    // writing of objects has begun.
    EXPECT_EQ(testing::LastLine(run), std::string("Writing objects...") + c.message);
  }
}

}  // namespace
}  // namespace stavix
