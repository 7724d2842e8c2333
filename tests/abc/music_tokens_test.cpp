/*
 * Splits short lines of ABC music into tokens and compares each token's kind, starting column,
 * text and the details its kind carries. Most tests are tables run by one loop: ExpectTokens
 * compares all tokens of a line, while First or front() picks the one whose details are checked.
 * The MusicLineReader tests pull tokens one by one through ReadMusicToken, where flags set on the
 * reader before the first read change what comes out. A run over random bytes checks that the
 * tokens leave no gap in a line, and the last test calls ReadNoteLength by itself.
 */
#include "abc/music_tokens.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace stavix {
namespace {

using K = TokenKind;

// One token as a table row writes it. The column counts characters of the line from 0 and includes
// blanks: in "c2 -c2" the tie stands at 3, because the blank before it is a token of its own at 2.
struct Expected {
  TokenKind kind;
  std::size_t column;
  std::string_view text;
};

// Lists tokens for a failure message, the kind as its enumerator's number: a note "c2" at the
// start of a line reads as that number followed by @0'c2'.
std::string Describe(const std::vector<MusicToken>& tokens) {
  std::string out;
  for (const MusicToken& token : tokens) {
    out += std::to_string(static_cast<int>(token.kind)) + "@" + std::to_string(token.column) + "'" +
           std::string(token.text) + "' ";
  }
  return out;
}

void ExpectTokens(std::string_view line, const std::vector<Expected>& expected) {
  const std::vector<MusicToken> tokens = TokenizeMusicLine(line);
  // The counts must agree before the loop below, which indexes both vectors by the token's number.
  // On a mismatch the ASSERT returns from this helper only, so the caller goes on with its next
  // case.
  ASSERT_EQ(tokens.size(), expected.size()) << line << ": " << Describe(tokens);
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    EXPECT_EQ(tokens[k].kind, expected[k].kind) << line << " token " << k << ": " << Describe(tokens);
    EXPECT_EQ(tokens[k].column, expected[k].column) << line << " token " << k;
    EXPECT_EQ(tokens[k].text, expected[k].text) << line << " token " << k;
  }
}

// The first token of the kind in the line.
MusicToken First(std::string_view line, TokenKind kind) {
  // The vector lives until the loop ends and the token is returned by value, so nothing refers to
  // the vector afterwards. Of several tokens of the kind the leftmost in token order wins, which
  // lets "[CE][CE]" be asked about its first chord alone.
  for (const MusicToken& token : TokenizeMusicLine(line)) {
    if (token.kind == kind) return token;
  }
  // ADD_FAILURE marks the test as failed without stopping it. The caller then checks a default
  // token, so further failures reported for the same line may only follow from this one.
  ADD_FAILURE() << "no token of kind " << static_cast<int>(kind) << " in " << line;
  return {};
}

TEST(TokenizeMusicLine, TheTokensOfAFragmentInTheirOrder) {
  struct Case {
    std::string_view line;
    // All tokens of the line, blanks among them, since ExpectTokens compares the counts too.
    std::vector<Expected> tokens;
  };
  // Within a row each column is the sum of the text lengths before it. In "[CE] >> [DF]" the
  // closing bracket takes its blank and marks with it as "] >>", four characters from column 3, so
  // the next blank stands at 7 and the second chord opens at 8.
  const Case cases[] = {
      {"c2-c2", {{K::kNote, 0, "c2"}, {K::kTie, 2, "-"}, {K::kNote, 3, "c2"}}},
      {"c2 -c2", {{K::kNote, 0, "c2"}, {K::kBlank, 2, " "}, {K::kTie, 3, "-"}, {K::kNote, 4, "c2"}}},
      {"A3>B", {{K::kNote, 0, "A3>"}, {K::kNote, 3, "B"}}},
      // Broken rhythm after blanks is the note's, as written right after it.
      {"A >B", {{K::kNote, 0, "A >"}, {K::kNote, 3, "B"}}},
      {"A > B", {{K::kNote, 0, "A >"}, {K::kBlank, 3, " "}, {K::kNote, 4, "B"}}},
      {"A> B", {{K::kNote, 0, "A>"}, {K::kBlank, 2, " "}, {K::kNote, 3, "B"}}},
      {"[CE] >> [DF]",
       {{K::kChordOpen, 0, "["},
        {K::kNote, 1, "C"},
        {K::kNote, 2, "E"},
        {K::kChordClose, 3, "] >>"},
        {K::kBlank, 7, " "},
        {K::kChordOpen, 8, "["},
        {K::kNote, 9, "D"},
        {K::kNote, 10, "F"},
        {K::kChordClose, 11, "]"}}},
      // Only one run of marks: the second, after blanks again, is a token of its own.
      {"A> > B",
       {{K::kNote, 0, "A>"}, {K::kBlank, 2, " "}, {K::kBrokenRhythm, 3, ">"}, {K::kBlank, 4, " "}, {K::kNote, 5, "B"}}},
      {"| >B", {{K::kBarLine, 0, "|"}, {K::kBlank, 1, " "}, {K::kBrokenRhythm, 2, ">"}, {K::kNote, 3, "B"}}},
      {"[CEG]2",
       {{K::kChordOpen, 0, "["},
        {K::kNote, 1, "C"},
        {K::kNote, 2, "E"},
        {K::kNote, 3, "G"},
        {K::kChordClose, 4, "]2"}}},
      {"+CE+3", {{K::kChordOpen, 0, "+"}, {K::kNote, 1, "C"}, {K::kNote, 2, "E"}, {K::kChordClose, 3, "+3"}}},
      {"(3abc", {{K::kTuplet, 0, "(3"}, {K::kNote, 2, "a"}, {K::kNote, 3, "b"}, {K::kNote, 4, "c"}}},
      {"(3:2:3a", {{K::kTuplet, 0, "(3:2:3"}, {K::kNote, 6, "a"}}},
      {"(a)", {{K::kSlur, 0, "("}, {K::kNote, 1, "a)"}}},
      {"a )", {{K::kNote, 0, "a"}, {K::kBlank, 1, " "}, {K::kSlur, 2, ")"}}},
      {"|:", {{K::kBarLine, 0, "|:"}}},
      {":|2", {{K::kBarLine, 0, ":|2"}}},
      {"|1,3 c", {{K::kBarLine, 0, "|1,3"}, {K::kBlank, 4, " "}, {K::kNote, 5, "c"}}},
      {"[1c", {{K::kEnding, 0, "[1"}, {K::kNote, 2, "c"}}},
      {"|]", {{K::kBarLine, 0, "|]"}}},
      {"||]]", {{K::kBarLine, 0, "||]"}, {K::kChordClose, 3, "]"}}},
      {"[|A", {{K::kBarLine, 0, "[|"}, {K::kNote, 2, "A"}}},
      {"[|]A", {{K::kInvisibleBar, 0, "[|]"}, {K::kNote, 3, "A"}}},
      // A double colon is a bar line at each colon followed by another.
      {":::", {{K::kBarLine, 0, ":"}, {K::kBarLine, 1, ":"}, {K::kOther, 2, ":"}}},
      {"::|", {{K::kBarLine, 0, ":"}, {K::kBarLine, 1, ":|"}}},
      {"|::", {{K::kBarLine, 0, "|"}, {K::kBarLine, 1, ":"}, {K::kOther, 2, ":"}}},
      {"|:|", {{K::kBarLine, 0, "|"}, {K::kBarLine, 1, ":|"}}},
      {"\"Am\"c", {{K::kAnnotation, 0, "\"Am\""}, {K::kNote, 4, "c"}}},
      {"!trill!c", {{K::kDecoration, 0, "!trill!"}, {K::kNote, 7, "c"}}},
      {"+fermata+c", {{K::kDecoration, 0, "+fermata+"}, {K::kNote, 9, "c"}}},
      {"Tc.d~e",
       {{K::kDecoration, 0, "T"},
        {K::kNote, 1, "c"},
        {K::kDecoration, 2, "."},
        {K::kNote, 3, "d"},
        {K::kDecoration, 4, "~"},
        {K::kNote, 5, "e"}}},
      {"{g}A", {{K::kGraceOpen, 0, "{"}, {K::kNote, 1, "g"}, {K::kGraceClose, 2, "}"}, {K::kNote, 3, "A"}}},
      {"[K:D]c", {{K::kInlineField, 0, "[K:D]"}, {K::kNote, 5, "c"}}},
      {"[V:2] z", {{K::kInlineField, 0, "[V:2]"}, {K::kBlank, 5, " "}, {K::kRest, 6, "z"}}},
      {"ab \\", {{K::kNote, 0, "a"}, {K::kNote, 1, "b"}, {K::kBlank, 2, " "}, {K::kContinuation, 3, "\\"}}},
      {"a %b|", {{K::kNote, 0, "a"}, {K::kBlank, 1, " "}, {K::kComment, 2, "%b|"}}},
      {"^^f=c", {{K::kNote, 0, "^^f"}, {K::kNote, 3, "=c"}}},
      // Accidentals apart from their letter wait for it all the same.
      {"^Tf", {{K::kAccidentals, 0, "^"}, {K::kDecoration, 1, "T"}, {K::kNote, 2, "f"}}},
      // x is a rest the page keeps the time of; y is read over.
      {"xy12Z", {{K::kRest, 0, "x"}, {K::kOther, 1, "y12"}, {K::kRest, 4, "Z"}}},
      // A voice overlay's marks: '&' within a bar, "(&" and "&)" around one over several bars.
      {"cd&AB|",
       {{K::kNote, 0, "c"},
        {K::kNote, 1, "d"},
        {K::kOverlay, 2, "&"},
        {K::kNote, 3, "A"},
        {K::kNote, 4, "B"},
        {K::kBarLine, 5, "|"}}},
      {"G(&B&F&)c",
       {{K::kNote, 0, "G"},
        {K::kOverlay, 1, "(&"},
        {K::kNote, 3, "B"},
        {K::kOverlay, 4, "&"},
        {K::kNote, 5, "F"},
        {K::kOverlay, 6, "&)"},
        {K::kNote, 8, "c"}}},
      {"y&(A)", {{K::kOther, 0, "y"}, {K::kOverlay, 1, "&"}, {K::kSlur, 2, "("}, {K::kNote, 3, "A)"}}},
      {"x2 cd", {{K::kRest, 0, "x2"}, {K::kBlank, 2, " "}, {K::kNote, 3, "c"}, {K::kNote, 4, "d"}}},
      // The letters of ABC's shorthands are decorations wherever they stand in the music.
      {"S|:HcLd",
       {{K::kDecoration, 0, "S"},
        {K::kBarLine, 1, "|:"},
        {K::kDecoration, 3, "H"},
        {K::kNote, 4, "c"},
        {K::kDecoration, 5, "L"},
        {K::kNote, 6, "d"}}},
      {"1M2PO3z",
       {{K::kOther, 0, "1"},
        {K::kDecoration, 1, "M"},
        {K::kOther, 2, "2"},
        {K::kDecoration, 3, "P"},
        {K::kDecoration, 4, "O"},
        {K::kOther, 5, "3"},
        {K::kRest, 6, "z"}}},
      {"H[CE]",
       {{K::kDecoration, 0, "H"},
        {K::kChordOpen, 1, "["},
        {K::kNote, 2, "C"},
        {K::kNote, 3, "E"},
        {K::kChordClose, 4, "]"}}},
      {"! a", {{K::kOther, 0, "!"}, {K::kBlank, 1, " "}, {K::kNote, 2, "a"}}},
  };
  for (const Case& c : cases) ExpectTokens(c.line, c.tokens);
}

// An annotation takes effect where it closes: the chord brackets in its text
// come before it, as chord brackets all the same.
TEST(TokenizeMusicLine, BracketsInAnAnnotationComeBeforeIt) {
  // The columns do not rise here. The annotation covers columns 0 to 5 and starts before its
  // brackets, yet it is delivered after them, and the note follows at 6. The letter c between the
  // brackets makes no token.
  ExpectTokens(
      "\"[c]2\"d",
      {{K::kChordOpen, 1, "["}, {K::kChordClose, 3, "]"}, {K::kAnnotation, 0, "\"[c]2\""}, {K::kNote, 6, "d"}});
  // ExpectTokens looks at kind, column and text only, so the line is split again for the details.
  // Tokens 0 and 1 are the brackets, token 2 is the annotation around them.
  const std::vector<MusicToken> tokens = TokenizeMusicLine("\"[c]2\"d");
  EXPECT_TRUE(tokens[0].in_annotation);
  EXPECT_TRUE(tokens[1].in_annotation);
  EXPECT_EQ(tokens[1].note.length.numerator, 2u);  // the length after it, in the annotation's text
  // The annotation's own text leaves out the quotes, which the token's text keeps.
  EXPECT_EQ(tokens[2].annotation.text, "[c]2");
  EXPECT_TRUE(tokens[2].annotation.closed);
  // Marks after blanks in its text are no broken rhythm of the bracket.
  EXPECT_FALSE(First("\"[c] > d\"e", K::kChordClose).note.broken.greater);
  // Only the blank differs from the line before: marks count for a bracket inside an annotation
  // when they touch it. Outside annotations a run after blanks counts as well, as in "[CE] >>
  // [DF]".
  EXPECT_TRUE(First("\"[c]> d\"e", K::kChordClose).note.broken.greater);
  // No bracket of a bar line or an ending: |] [| [1.
  ExpectTokens("\"|][|[1\"", {{K::kAnnotation, 0, "\"|][|[1\""}});
  // A quote without a partner takes the rest of the line as its text, here "ab", and is told from
  // a complete one by the closed flag.
  const MusicToken open = First("c\"ab", K::kAnnotation);
  EXPECT_FALSE(open.annotation.closed);
  EXPECT_EQ(open.annotation.text, "ab");
}

TEST(TokenizeMusicLine, WhatANoteWritesAroundItsLetter) {
  struct Case {
    std::string_view line;
    char letter;
    std::string_view accidentals;
    // Counted in steps of the seven letters: each ',' takes 7 away and each ' adds 7. So "__B,,"
    // gives -14, and in "c'," the two marks cancel out to 0.
    int octave;
    unsigned numerator, denominator;  // 0 for the unit length
    // double_greater needs two '>' side by side: "A>>" sets it, "A2>,>" does not because a comma
    // parts them. There is no such flag for "<<", which sets less alone and is told from "<" by
    // marks_to_next.
    bool less, greater, double_greater;
    // The broken rhythm marks that end the note's text. A character after them empties it, as in
    // "c>," and "A<2", though the flags stay set. "A2>,>" keeps only its last '>', and "A3< > B"
    // only '<', as the second run is not the note's.
    std::string_view marks_to_next;
    int slur_ends;
  };
  // A slash without a number halves, so "A3/>)" has length 3/2 and "A//" 1/4. A length may also
  // follow the marks: "A<2" is read as 2/1. In the last row the ten counted characters use up the
  // limit before "/2" is reached, which is why the denominator stays 1.
  const Case cases[] = {
      {"c", 'c', "", 0, 0, 0, false, false, false, "", 0},
      {"__B,,", 'B', "__", -14, 0, 0, false, false, false, "", 0},
      {"c'2", 'c', "", 7, 2, 1, false, false, false, "", 0},
      {"c',", 'c', "", 0, 0, 0, false, false, false, "", 0},
      // Octave marks count right after the letter only; after the length they are read over.
      {"A2,", 'A', "", 0, 2, 1, false, false, false, "", 0},
      {"c>,", 'c', "", -7, 0, 0, false, true, false, "", 0},
      {"A3/>)", 'A', "", 0, 3, 2, false, true, false, "", 1},
      // Each ')' ends one slur: (ef(ga)) ends two at a.
      {"a))", 'a', "", 0, 0, 0, false, false, false, "", 2},
      {"A2>,>", 'A', "", 0, 2, 1, false, true, false, ">", 0},
      {"A>>", 'A', "", 0, 0, 0, false, true, true, ">>", 0},
      {"A<2", 'A', "", 0, 2, 1, true, false, false, "", 0},
      {"z3/4", 'z', "", 0, 3, 4, false, false, false, "", 0},
      {"x3/4", 'x', "", 0, 3, 4, false, false, false, "", 0},
      {"A3 > B", 'A', "", 0, 3, 1, false, true, false, ">", 0},
      {"A3  << B", 'A', "", 0, 3, 1, true, false, false, "<<", 0},
      {"A3< > B", 'A', "", 0, 3, 1, true, false, false, "<", 0},
      {"A/", 'A', "", 0, 1, 2, false, false, false, "", 0},
      {"A//", 'A', "", 0, 1, 4, false, false, false, "", 0},
      {"A10", 'A', "", 0, 1, 1, false, false, false, "", 0},  // 0 is no length digit
      {"A0", 'A', "", 0, 0, 0, false, false, false, "", 0},
      // The first ten length characters count: "1111111426" keeps 2 in its low 8 bits.
      {"A1111111426/2", 'A', "", 0, 2, 1, false, false, false, "", 0},
  };
  for (const Case& c : cases) {
    // The note or rest has to open the line in these rows, because front() takes whatever comes
    // first. It also needs at least one token, which a line that is not empty gives.
    const MusicToken token = TokenizeMusicLine(c.line).front();
    // Rests fill the same note fields as notes do, such as the length 3/4 of "z3/4". Only the kind
    // and the letter tell them apart.
    EXPECT_EQ(token.kind, c.letter == 'z' || c.letter == 'x' ? K::kRest : K::kNote) << c.line;
    EXPECT_EQ(token.letter, c.letter) << c.line;
    EXPECT_EQ(token.note.accidentals, c.accidentals) << c.line;
    EXPECT_EQ(token.note.octave, c.octave) << c.line;
    EXPECT_EQ(token.note.length.numerator, c.numerator) << c.line;
    EXPECT_EQ(token.note.length.denominator, c.denominator) << c.line;
    EXPECT_EQ(token.note.broken.less, c.less) << c.line;
    EXPECT_EQ(token.note.broken.greater, c.greater) << c.line;
    EXPECT_EQ(token.note.broken.double_greater, c.double_greater) << c.line;
    EXPECT_EQ(token.note.marks_to_next, c.marks_to_next) << c.line;
    EXPECT_EQ(token.note.slur_ends, c.slur_ends) << c.line;
  }
}

TEST(TokenizeMusicLine, ABlankOrATieAfterANote) {
  struct Case {
    std::string_view line;
    std::string_view note;  // the note's own characters
    // This flag and the next describe what surrounds the note's end, not only its own characters.
    // In "A2-B" the text is "A2" and the dash is a separate token, yet tie_after is set on the
    // note.
    bool blank_after;
    bool tie_after;
  };
  // The look ahead passes over blanks and one dash and stops at anything else. In "A-2 " the 2
  // stands between the dash and the blank, so blank_after is false; in "A2 |-" the bar line comes
  // before the dash, so there is no tie. In "A2 \t<<B" the blank stands before the marks, inside
  // the note's text, and counts all the same.
  const Case cases[] = {
      {"A3/4)>,'0B", "A3/4)>,'0", false, false},
      {"A2 B", "A2", true, false},
      {"A2-B", "A2", false, true},
      {"A-2 ", "A", false, true},
      {"A|B", "A", false, false},
      {"A", "A", false, false},
      {"A<(B", "A<", false, false},
      // A tie written with blanks before the dash ties the note all the same.
      {"A -", "A", true, true},
      {"A2 -c2", "A2", true, true},
      {"A2 - c2", "A2", true, true},
      {"A2 \t -c", "A2", true, true},
      {"A2 c-", "A2", true, false},
      {"A2 |-", "A2", true, false},
      // Broken rhythm after the blanks goes with the note, the blank stays after it.
      {"A2 > B", "A2 >", true, false},
      {"A2 \t<<B", "A2 \t<<", true, false},
      // A blank after the tie's dash counts as one after the note.
      {"A- B", "A", true, true},
      {"A2-\tB", "A2", true, true},
      {"A2-|B", "A2", false, true},
      {"A-", "A", false, true},
  };
  for (const Case& c : cases) {
    const MusicToken token = TokenizeMusicLine(c.line).front();
    EXPECT_EQ(token.text, c.note) << c.line;
    EXPECT_EQ(token.note.blank_after, c.blank_after) << c.line;
    EXPECT_EQ(token.note.tie_after, c.tie_after) << c.line;
  }
  // A chord's length, tie and blank are kept in the note fields of the token that closes it, so
  // code that handles a chord has to wait for the closing bracket to know them.
  const MusicToken chord = First("[CE]2 -[CE]", K::kChordClose);
  EXPECT_EQ(chord.note.length.numerator, 2u);
  EXPECT_TRUE(chord.note.tie_after);
  EXPECT_TRUE(First("[CE]- [CE]", K::kChordClose).note.blank_after);
  EXPECT_FALSE(First("[CE][CE]", K::kChordClose).note.blank_after);
}

TEST(TokenizeMusicLine, ABlankAfterAnAnnotation) {
  // A space or a tab counts, but only right after the closing quote. A blank before the
  // annotation, or one inside a quote that is never closed, leaves the flag false.
  EXPECT_TRUE(First("c\"Am\" d", K::kAnnotation).annotation.blank_after);
  EXPECT_TRUE(First("c\"Am\"\td", K::kAnnotation).annotation.blank_after);
  EXPECT_FALSE(First("c\"Am\"d", K::kAnnotation).annotation.blank_after);
  EXPECT_FALSE(First("c \"Am\"", K::kAnnotation).annotation.blank_after);
  EXPECT_FALSE(First("c\"A m", K::kAnnotation).annotation.blank_after);  // not closed
}

TEST(TokenizeMusicLine, BarLinesWithTheirNeighbours) {
  struct Case {
    std::string_view line;
    // The neighbouring characters that belong to the bar line, or 0 where there is none. Letters
    // of the music do not count, so "A|B" has 0 on both sides.
    char before, after;
    std::string_view ending;
  };
  // The first colon of "::" is a token of one character and reports ':' on both sides, so it can
  // be told from the colon of ":|". With an ending, after holds its first digit: "|1,3" gives '1'
  // and "1,3". A comma that no digit follows is left out, as in "|2,c", where the ending is "2".
  const Case cases[] = {
      {"A|B", 0, 0, ""},
      {"||", 0, '|', ""},
      {":|", ':', 0, ""},
      {":||", ':', '|', ""},
      {"|:", 0, ':', ""},
      {"|]", 0, ']', ""},
      {"[|", '[', 0, ""},
      {":|:", ':', ':', ""},
      {"::", ':', ':', ""},
      {":|2", ':', '2', "2"},
      {"|1,3", 0, '1', "1,3"},
      {"|1-3c", 0, '1', "1-3"},
      {"|2,c", 0, '2', "2"},
      {"[||", '[', '|', ""},
      {"[|1", '[', '1', "1"},
      {":|]", ':', ']', ""},
      // An ending's number is cut to what a text piece holds with its period.
      {"|123456789012345", 0, '1', "12345678901"},
  };
  for (const Case& c : cases) {
    // Searched by kind and not taken from the front, as in "A|B" a note comes first.
    const MusicToken token = First(c.line, K::kBarLine);
    EXPECT_EQ(token.bar.before, c.before) << c.line;
    EXPECT_EQ(token.bar.after, c.after) << c.line;
    EXPECT_EQ(token.bar.ending, c.ending) << c.line;
  }
  // An ending opened by a bracket has no bar line but stores its number in the same field.
  EXPECT_EQ(First("[1,3 c", K::kEnding).bar.ending, "1,3");
}

TEST(TokenizeMusicLine, TupletsWithTheirColons) {
  struct Case {
    std::string_view line;
    std::string_view text;
    // The numbers of "(p:q:r" as written, with 0 for one left out. No default is filled in here,
    // so whoever uses the token has to handle the 0.
    int p, q, r;
  };
  // A colon joins the token only when a number follows it, directly or after a second colon. Thus
  // "(3::2abc" gives 3, 0, 2, while "(3:|" ends after "(3" and leaves its colon to the bar line. A
  // number above 255 is held at 255, as 999 shows.
  const Case cases[] = {
      {"(3abc", "(3", 3, 0, 0},
      {"(3:2:3abc", "(3:2:3", 3, 2, 3},
      {"(3::2abc", "(3::2", 3, 0, 2},
      {"(3:2abc", "(3:2", 3, 2, 0},
      {"(3:|", "(3", 3, 0, 0},
      {"(3:2:|", "(3:2", 3, 2, 0},
      {"(9:999:9a", "(9:999:9", 9, 255, 9},
      // "(3::" with no number after leaves its second colon to the music: with
      // the first it makes the bar line "::".
      {"(3::a", "(3", 3, 0, 0},
  };
  for (const Case& c : cases) {
    const MusicToken token = First(c.line, K::kTuplet);
    EXPECT_EQ(token.text, c.text) << c.line;
    EXPECT_EQ(token.tuplet.p, c.p) << c.line;
    EXPECT_EQ(token.tuplet.q, c.q) << c.line;
    EXPECT_EQ(token.tuplet.r, c.r) << c.line;
  }
  // The tuplet ends after two characters. The colon at 2 is followed by another and so is a bar
  // line, the one at 3 is followed by a note and is kOther.
  ExpectTokens("(3::a", {{K::kTuplet, 0, "(3"}, {K::kBarLine, 2, ":"}, {K::kOther, 3, ":"}, {K::kNote, 4, "a"}});
  // Before 0 or 1, or a blank, the '(' opens a slur.
  for (std::string_view line : {"(1ab", "(0ab", "( ab"}) EXPECT_EQ(TokenizeMusicLine(line).front().kind, K::kSlur);
}

TEST(TokenizeMusicLine, DecorationsAndWhatTheyShow) {
  struct Case {
    std::string_view line;
    // A decoration gives either a mark, or words with a place, or neither. With a mark, shown
    // stays empty and the place is kNone; "!beamon!" has nothing to show but is still a decoration
    // and not kOther.
    char mark;
    std::string_view shown;
    MarkPlace place;
  };
  // A shorthand and its long names must give the same result, so that later code needs to know
  // only one of them: "L", "!accent!", "!>!" and "!emphasis!" all end as 'L'. A new name for a
  // mark belongs in this table beside the others.
  const Case cases[] = {
      {"!trill!", 0, "tr", MarkPlace::kAbove},
      {"T", 0, "tr", MarkPlace::kAbove},
      {"!p!", 0, "p", MarkPlace::kBelow},
      {"+D.C.+", 0, "D.C.", MarkPlace::kAbove},
      {"!staccato!", '.', "", MarkPlace::kNone},
      {"+roll+", '~', "", MarkPlace::kNone},
      {"!beamon!", 0, "", MarkPlace::kNone},
      {".", '.', "", MarkPlace::kNone},
      {"v", 'v', "", MarkPlace::kNone},
      {"u", 'u', "", MarkPlace::kNone},
      // ABC's shorthands and their names: the marks shown at their note.
      {"H", 'H', "", MarkPlace::kNone},
      {"!fermata!", 'H', "", MarkPlace::kNone},
      {"L", 'L', "", MarkPlace::kNone},
      {"!accent!", 'L', "", MarkPlace::kNone},
      {"!>!", 'L', "", MarkPlace::kNone},
      {"!emphasis!", 'L', "", MarkPlace::kNone},
      {"M", 'M', "", MarkPlace::kNone},
      {"!lowermordent!", 'M', "", MarkPlace::kNone},
      {"!mordent!", 'M', "", MarkPlace::kNone},
      {"P", 'P', "", MarkPlace::kNone},
      {"!uppermordent!", 'P', "", MarkPlace::kNone},
      {"!pralltriller!", 'P', "", MarkPlace::kNone},
      {"!tenuto!", '-', "", MarkPlace::kNone},
      {"!turn!", '$', "", MarkPlace::kNone},
      {"!breath!", ',', "", MarkPlace::kNone},
      {"+breath+", ',', "", MarkPlace::kNone},
      // Segno and coda are words above the staff, as their names are.
      {"S", 0, "Segno", MarkPlace::kAbove},
      {"!segno!", 0, "Segno", MarkPlace::kAbove},
      {"O", 0, "Coda", MarkPlace::kAbove},
      {"!coda!", 0, "Coda", MarkPlace::kAbove},
  };
  for (const Case& c : cases) {
    const MusicToken token = TokenizeMusicLine(c.line).front();
    EXPECT_EQ(token.kind, K::kDecoration) << c.line;
    // Each row is one decoration from end to end, so its token takes the whole line, delimiters
    // included.
    EXPECT_EQ(token.text, c.line) << c.line;
    EXPECT_EQ(token.decoration.mark, c.mark) << c.line;
    EXPECT_EQ(token.decoration.shown, c.shown) << c.line;
    EXPECT_EQ(token.decoration.place, c.place) << c.line;
  }
  // With a blank in it, or between two '+' a name ABC does not know, it is no decoration.
  ExpectTokens("!a b!",
               {{K::kOther, 0, "!"}, {K::kNote, 1, "a"}, {K::kBlank, 2, " "}, {K::kNote, 3, "b"}, {K::kOther, 4, "!"}});
  // A '+' whose name is not known opens a chord when another '+' follows in the line. Without a
  // second one nothing could close the chord, and the '+' is kOther.
  EXPECT_EQ(TokenizeMusicLine("+abc+").front().kind, K::kChordOpen);
  EXPECT_EQ(TokenizeMusicLine("+abc").front().kind, K::kOther);
}

TEST(TokenizeMusicLine, InlineFields) {
  struct Case {
    std::string_view line;
    char letter;
    // What stands between the brackets, letter and colon included. The token's text has the
    // brackets as well, except a closing one that the line does not have.
    std::string_view field;
    std::string_view text;
  };
  // Brackets do not nest in a field: in "[K:x[V:1]y" the first ']' closes it, so the inner '[' is
  // part of the value "K:x[V:1" and the y is left to the music.
  const Case cases[] = {
      {"[K:D]", 'K', "K:D", "[K:D]"},
      {"[M:3/4]abc", 'M', "M:3/4", "[M:3/4]"},
      {"[v:2 name=x]", 'v', "v:2 name=x", "[v:2 name=x]"},
      {"[K:D abc", 'K', "K:D abc", "[K:D abc"},  // to the end of the line
      {"[K:", 'K', "K:", "[K:"},
      {"[K:x[V:1]y", 'K', "K:x[V:1", "[K:x[V:1]"},
  };
  for (const Case& c : cases) {
    const MusicToken field = TokenizeMusicLine(c.line).front();
    EXPECT_EQ(field.kind, K::kInlineField) << c.line;
    EXPECT_EQ(field.letter, c.letter) << c.line;
    EXPECT_EQ(field.field, c.field) << c.line;
    EXPECT_EQ(field.text, c.text) << c.line;
  }
  // Without the colon the bracket starts a chord, even before a letter that could name a field.
  EXPECT_EQ(TokenizeMusicLine("[K").front().kind, K::kChordOpen);
}

// What the staff scan tells the reader: another voice's music holds only its
// voice fields, wherever they stand; an older chord left open by the line
// before closes at the first '+'.
TEST(MusicLineReader, ReadsWhatTheMusicStandsIn) {
  // One voice field is hidden in an annotation and one between exclamation marks. Both have to be
  // found, while the notes and the key field must not come out at all.
  MusicLineReader reader{"ab \"c[V:1]\" !x[v:3]y! [K:D]"};
  reader.other_voice = true;
  MusicToken token;
  std::vector<std::string_view> fields;
  while (ReadMusicToken(reader, token)) {
    EXPECT_EQ(token.kind, K::kInlineField);
    fields.push_back(token.field);
  }
  EXPECT_EQ(fields, (std::vector<std::string_view>{"V:1", "v:3"}));

  // The same line without the flag, for comparison: the two '+' enclose a known name and make a
  // decoration.
  ExpectTokens("G+trill+", {{K::kNote, 0, "G"}, {K::kDecoration, 1, "+trill+"}});
  // A whole new reader starts at the line's beginning and also drops other_voice, which would
  // otherwise hold back the note.
  reader = MusicLineReader{"G+trill+"};
  reader.older_chord_open = true;
  std::vector<TokenKind> kinds;
  while (ReadMusicToken(reader, token)) kinds.push_back(token.kind);
  // The first '+' closes the chord and can no longer begin "+trill+", so what is left becomes two
  // tokens of kOther in place of a decoration.
  EXPECT_EQ(kinds, (std::vector<TokenKind>{K::kNote, K::kChordClose, K::kOther, K::kOther}));
}

// Compares details of other kinds along with those of the token's own kind. A tuplet whose note
// length was left over from an earlier read is therefore unequal to a fresh one. A field added to
// MusicToken has to be added here by hand, or a leftover in it goes unnoticed.
bool SameToken(const MusicToken& a, const MusicToken& b) {
  return a.kind == b.kind && a.column == b.column && a.text == b.text && a.letter == b.letter &&
         a.in_annotation == b.in_annotation && a.note.accidentals == b.note.accidentals &&
         a.note.marks_to_next == b.note.marks_to_next && a.note.length.numerator == b.note.length.numerator &&
         a.note.length.denominator == b.note.length.denominator && a.note.octave == b.note.octave &&
         a.note.broken.less == b.note.broken.less && a.note.broken.greater == b.note.broken.greater &&
         a.note.slur_ends == b.note.slur_ends && a.note.blank_after == b.note.blank_after &&
         a.note.tie_after == b.note.tie_after && a.bar.before == b.bar.before && a.bar.after == b.bar.after &&
         a.bar.ending == b.bar.ending && a.tuplet.p == b.tuplet.p && a.tuplet.q == b.tuplet.q &&
         a.tuplet.r == b.tuplet.r && a.decoration.mark == b.decoration.mark &&
         a.decoration.shown == b.decoration.shown && a.decoration.place == b.decoration.place &&
         a.annotation.text == b.annotation.text && a.annotation.closed == b.annotation.closed &&
         a.annotation.blank_after == b.annotation.blank_after && a.field == b.field;
}

// A token read into again holds what its new kind writes only.
TEST(MusicLineReader, ATokenReadAgainKeepsNothingOfTheOneBefore) {
  // The line is made to leave traces: the note comes first and fills accidentals, octave, length,
  // marks and tie, then follow kinds that use none of these. The closed annotation before the open
  // one does the same for the closed flag.
  const std::string_view line = "^A,3/>- :|2 (3:2:3 !p! \"x[ce]2\" [K:D] \"open";
  const std::vector<MusicToken> fresh = TokenizeMusicLine(line);
  MusicLineReader reader{line};
  // Declared outside the loop, since reading into one token again and again is what is tested. A
  // token made anew in each round would hide leftovers.
  MusicToken token;
  for (const MusicToken& expected : fresh) {
    ASSERT_TRUE(ReadMusicToken(reader, token));
    EXPECT_TRUE(SameToken(token, expected)) << "at column " << expected.column;
  }
  // The reader has to end exactly where the list of fresh tokens does.
  EXPECT_FALSE(ReadMusicToken(reader, token));
}

// Any bytes make tokens: the tokens outside annotations tile the line in
// order, each of at least one character, and there are at most two a character.
TEST(TokenizeMusicLine, AnyBytesMakeTokensThatCoverTheLine) {
  // A fixed seed gives the same lines in each run, so a failure can be repeated.
  std::mt19937 random(7);
  const std::string_view music = "[]|:\"!+(){}<>^_=-\\%ABCabcz ,'/23T.~uv:K";
  for (int round = 0; round < 3000; ++round) {
    // Lengths run from 0 to 59. The empty line is among them and must give no token, as its limit
    // below is 0.
    std::string line(random() % 60, ' ');
    for (char& c : line) {
      // About one character in three may be any byte; the rest come from characters with a meaning
      // in music, so that brackets, quotes and colons meet often enough to form real tokens.
      c = random() % 3 == 0 ? static_cast<char>(random() % 256) : music[random() % music.size()];
    }
    const std::vector<MusicToken> tokens = TokenizeMusicLine(line);
    ASSERT_LE(tokens.size(), 2 * line.size()) << line;
    // The length of the line taken up so far, which is also the column where the next token
    // outside an annotation has to start.
    std::size_t covered = 0;
    for (const MusicToken& token : tokens) {
      // Brackets in an annotation lie within the text that the annotation's own token covers.
      // Adding their lengths would count these characters twice, so only their column is checked
      // against the line's end.
      if (token.in_annotation) {
        ASSERT_LT(token.column, line.size()) << line;
        continue;
      }
      ASSERT_EQ(token.column, covered) << line;
      ASSERT_FALSE(token.text.empty()) << line;
      ASSERT_EQ(token.text, std::string_view(line).substr(token.column, token.text.size())) << line;
      covered += token.text.size();
    }
    ASSERT_EQ(covered, line.size()) << line;
  }
  // All 256 byte values in one line, starting with the zero byte. A reader that took the line for
  // a C string would stop there and cover nothing.
  std::string every_byte;
  for (int b = 0; b < 256; ++b) every_byte += static_cast<char>(b);
  std::size_t covered = 0;
  for (const MusicToken& token : TokenizeMusicLine(every_byte)) {
    if (!token.in_annotation) covered += token.text.size();
  }
  EXPECT_EQ(covered, every_byte.size());
  // A note takes any number of octave marks after its letter, so the whole line has to stay one
  // token however long it is.
  const std::string long_line(100000, '\'');
  EXPECT_EQ(TokenizeMusicLine("c" + long_line).size(), 1u);
}

TEST(ReadNoteLength, SlashesAndDigitsOneToNine) {
  struct Case {
    std::string_view text;
    unsigned numerator, denominator;
  };
  // With no length at all both numbers are 0, which stands for the unit length; a slash without a
  // number before it has numerator 1. "3/4/8" stops at the second number and "2>,x" at the first
  // mark. The numbers keep 8 bits: 256 becomes 0, and so does the denominator of eight slashes, as
  // doubling eight times gives 256.
  const Case cases[] = {{"", 0, 0},    {"2", 2, 1},     {"3/", 3, 2},  {"/4", 1, 4},       {"3//", 3, 4},
                        {"//2", 1, 0}, {"3/4/8", 3, 4}, {"256", 0, 1}, {"////////", 1, 0}, {"2>,x", 2, 1}};
  for (const Case& c : cases) {
    const NoteLength length = ReadNoteLength(c.text);
    EXPECT_EQ(length.numerator, c.numerator) << c.text;
    EXPECT_EQ(length.denominator, c.denominator) << c.text;
  }
}

}  // namespace
}  // namespace stavix
