#include "abc/long_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/fatal_error.h"

namespace stavix {
namespace {

std::vector<std::string> Pieces(const std::string& music) {
  std::vector<std::string> pieces;
  for (const Text& piece : SplitMusicLine(music)) pieces.push_back(piece.str());
  return pieces;
}

std::string Repeated(const std::string& part, std::size_t times) {
  std::string text;
  for (std::size_t k = 0; k < times; ++k) text += part;
  return text;
}

// Every piece fits a text; joined without the backslashes that continue
// them, the pieces are the music again (up to the blanks cut at).
void ExpectPiecesOf(const std::string& music, const std::vector<std::string>& pieces) {
  std::string joined;
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    EXPECT_LE(pieces[k].size(), Text::kCapacity);
    std::string piece = pieces[k];
    if (k + 1 < pieces.size()) {
      ASSERT_EQ(piece.back(), '\\') << piece;
      piece.pop_back();
    }
    joined += piece;
  }
  std::string without_blanks;
  for (char c : music) {
    if (c != ' ') without_blanks += c;
  }
  joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
  EXPECT_EQ(joined, without_blanks);
}

TEST(LongLines, PiecesEndWhereTheMusicAllowsIt) {
  struct Case {
    const char* name;
    std::string music;
    std::string first_piece_ends;  // the end of the first piece
  };
  const Case cases[] = {
      // After the last bar line that fits, never before what belongs to the bar.
      {"bars", Repeated("ABcd efga|", 30), "efga|\\"},
      {"repeats", Repeated("ABcd efga|:gfed cBAG:|", 12), "cBAG:|\\"},
      {"endings", Repeated("ABcd efga|1 gfed cBAG:|2 GABc d4||", 8), "d4||\\"},
      // Never inside an annotation, a chord, a grace group or a decoration.
      {"annotations", Repeated("\"A|B|C|D|E|F|G\"ABcd|", 20), "ABcd|\\"},
      {"chords", Repeated("[CEG]2[DFA]2 [CEG]4|", 20), "[CEG]4|\\"},
      {"inline fields", Repeated("ABcd efga|[K:D] ", 20), "efga|\\"},
      // Without bar lines at a blank, which keeps ending the beam.
      {"blanks", Repeated("ABcd efga ", 40), "efga \\"},
      // Without blanks either between two notes, never after a tuplet's number.
      {"notes", Repeated("(3ABc", 80), "(3A\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> pieces = Pieces(c.music);
    ASSERT_GT(pieces.size(), 1u);
    EXPECT_TRUE(pieces[0].ends_with(c.first_piece_ends)) << pieces[0];
    ExpectPiecesOf(c.music, pieces);
  }
}

TEST(LongLines, MusicThatFitsIsOnePiece) {
  const std::string fits(Text::kCapacity, 'a');
  EXPECT_EQ(Pieces(fits), std::vector<std::string>{fits});
  EXPECT_EQ(Pieces("abc|"), std::vector<std::string>{"abc|"});
}

TEST(LongLines, MusicWithoutAPlaceToEndAPieceStops) {
  try {
    SplitMusicLine("\"" + std::string(400, 'x') + "\"");
    ADD_FAILURE() << "no fatal exit";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.message, "Error - music line too long to read: no bar line, blank or note to end a part.");
  }
}

}  // namespace
}  // namespace stavix
