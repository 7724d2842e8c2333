#include "inspect/nw_svg.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/fatal_error.h"
#include "nwfile/nw_reader.h"
#include "nwfile/record_layout.h"
#include "support/conversion.h"
#include "support/nw_files.h"
#include "support/record_view.h"
#include "support/temp_folder.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

using testing::ReadWholeFile;
using testing::WriteWholeFile;

const std::string& ExampleTunes() {
  static const std::string text = ReadWholeFile(fs::path(STAVIX_SOURCE_DIR) / "examples" / "tunes.abc");
  return text;
}

std::size_t CountClass(std::string_view svg, std::string_view name) {
  const std::string needle = "class=\"" + std::string(name) + "\"";
  std::size_t count = 0;
  for (std::size_t at = svg.find(needle); at != std::string_view::npos; at = svg.find(needle, at + 1)) ++count;
  return count;
}

// Whether the text is one well-formed XML element (after an optional XML
// declaration): balanced tags, quoted attributes, known entities, no stray '<'.
// Returns "" or what is wrong.
std::string XmlProblem(std::string_view xml) {
  std::size_t at = 0;
  if (xml.starts_with("<?xml")) {
    at = xml.find("?>");
    if (at == std::string_view::npos) return "unterminated XML declaration";
    at += 2;
  }
  const auto entity_ok = [&](std::string_view text) {
    for (std::size_t amp = text.find('&'); amp != std::string_view::npos; amp = text.find('&', amp + 1)) {
      const std::size_t semicolon = text.find(';', amp);
      if (semicolon == std::string_view::npos) return false;
      const std::string_view name = text.substr(amp + 1, semicolon - amp - 1);
      const bool named = name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos";
      const bool hex = name.size() > 2 && name[0] == '#' && name[1] == 'x' &&
                       name.substr(2).find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
      if (!named && !hex) return false;
    }
    return true;
  };
  std::vector<std::string> open;
  bool root_seen = false;
  while (at < xml.size()) {
    const std::size_t lt = xml.find('<', at);
    const std::string_view text = xml.substr(at, lt == std::string_view::npos ? std::string_view::npos : lt - at);
    if (!entity_ok(text)) return "bad entity in text";
    if (open.empty() && text.find_first_not_of(" \n") != std::string_view::npos) return "text outside the root";
    if (lt == std::string_view::npos) break;
    const std::size_t gt = xml.find('>', lt);
    if (gt == std::string_view::npos) return "unterminated tag";
    std::string_view tag = xml.substr(lt + 1, gt - lt - 1);
    if (tag.find('<') != std::string_view::npos) return "'<' inside a tag";
    at = gt + 1;
    if (tag.starts_with("/")) {
      if (open.empty() || open.back() != tag.substr(1))
        return "mismatched end tag </" + std::string(tag.substr(1)) + ">";
      open.pop_back();
      continue;
    }
    const bool empty = tag.ends_with("/");
    if (empty) tag.remove_suffix(1);
    const std::size_t name_end = std::min(tag.find_first_of(" \n"), tag.size());
    const std::string name(tag.substr(0, name_end));
    if (name.empty()) return "tag without a name";
    // Attributes: name="value", separated by blanks.
    for (std::size_t p = name_end; p < tag.size();) {
      p = tag.find_first_not_of(" \n", p);
      if (p == std::string_view::npos) break;
      const std::size_t eq = tag.find('=', p);
      if (eq == std::string_view::npos || eq + 1 >= tag.size() || tag[eq + 1] != '"') {
        return "unquoted attribute in <" + name + ">";
      }
      const std::size_t close = tag.find('"', eq + 2);
      if (close == std::string_view::npos) return "unterminated attribute in <" + name + ">";
      if (!entity_ok(tag.substr(eq + 2, close - eq - 2))) return "bad entity in an attribute of <" + name + ">";
      p = close + 1;
    }
    if (open.empty()) {
      if (root_seen) return "a second root element";
      root_seen = true;
    }
    if (!empty) open.push_back(name);
  }
  if (!open.empty()) return "unclosed <" + open.back() + ">";
  return root_seen ? "" : "no root element";
}

int BeamLevel(const testing::RecordView& head) { return std::max(1, head.value_code() - 3); }

// One beam for each beam level of each stretch of a beamed group whose notes
// reach that level.
std::size_t BeamsOf(const NwFile& file) {
  std::size_t beams = 0;
  for (const NwStaff& staff : file.staves) {
    for (const testing::RecordView& o : testing::Records(staff)) {
      if (!o.is_note_head() || o.previous_beam() != 0 || o.next_beam() == 0) continue;
      std::vector<int> levels{BeamLevel(o)};
      for (unsigned n = o.next_beam(); n != 0 && staff.object(n) != nullptr && levels.size() <= staff.objects.size();
           n = testing::RecordIn(staff, n).next_beam()) {
        levels.push_back(BeamLevel(testing::RecordIn(staff, n)));
      }
      for (int level = 1; level <= *std::max_element(levels.begin(), levels.end()); ++level) {
        for (std::size_t k = 0; k < levels.size(); ++k) {
          if (levels[k] >= level && (k == 0 || levels[k - 1] < level)) ++beams;
        }
      }
    }
  }
  return beams;
}

struct Census {
  std::size_t staves = 0, heads = 0, grace = 0, rests = 0, bar_lines = 0, curves = 0;
};

Census CensusOf(const NwFile& file) {
  Census c;
  c.staves = file.staves.size();
  for (const NwStaff& staff : file.staves) {
    for (const testing::RecordView& o : testing::Records(staff)) {
      c.heads += o.is_note_head() && !o.is_grace_note();
      c.grace += o.is_grace_note();
      c.rests += o.is_rest();
      c.bar_lines += o.kind() == kind::kBarLine;
      c.curves += o.kind() == kind::kCurvePoint && o.at(offset::kCurvePrevious) == 0;
    }
  }
  return c;
}

std::string ReferenceOf(int tune) { return std::to_string(tune); }

TEST(NwSvg, DrawsEveryExampleTuneAsItsRecordsSay) {
  for (int tune = 1; tune <= 4; ++tune) {
    SCOPED_TRACE("tune " + std::to_string(tune));
    const NwFile file = testing::ReadSuccessfulRun(testing::Convert(ExampleTunes(), ReferenceOf(tune)));
    const std::string svg = RenderSvg(file);
    EXPECT_EQ(XmlProblem(svg), "");
    EXPECT_TRUE(std::all_of(svg.begin(), svg.end(), [](char c) { return static_cast<unsigned char>(c) < 128; }));
    const Census expected = CensusOf(file);
    EXPECT_GT(expected.heads, 20u);
    EXPECT_EQ(CountClass(svg, "staff"), expected.staves);
    EXPECT_EQ(CountClass(svg, "note-head"), expected.heads);
    EXPECT_EQ(CountClass(svg, "grace-head"), expected.grace);
    EXPECT_EQ(CountClass(svg, "rest"), expected.rests);
    EXPECT_EQ(CountClass(svg, "bar-line"), expected.bar_lines);
    EXPECT_EQ(CountClass(svg, "curve"), expected.curves);
    EXPECT_EQ(CountClass(svg, "beam"), BeamsOf(file));
    EXPECT_EQ(CountClass(svg, "clef"), expected.staves);
    const std::string height = std::to_string(file.staves.back().baseline + 75);
    EXPECT_NE(svg.find("viewBox=\"0 0 1000 " + height + "\""), std::string::npos);
  }
}

TEST(NwSvg, BeamsFlagsAndBarLinesOfSmallTunes) {
  struct Case {
    const char* header;
    const char* body;
    std::size_t heads, beams, flags, bar_lines;
  };
  const Case cases[] = {
      {"L:1/8\nK:G", "GABc dBGB|", 8, 2, 0, 1},
      {"L:1/8\nK:G", "G/A/B/c/ d/e/f/g/|]", 8, 4, 0, 1},    // two beams over each group
      {"L:1/8\nK:D", "F>GA B3|", 4, 2, 0, 1},               // a short second beam under the sixteenth
      {"L:1/16\nK:C", "A2 B2 c2 d2|A4 B8|", 6, 0, 4, 2},    // unbeamed eighths carry flags
      {"L:1/8\nK:C", "A/ B// c3/ d|:e2 z2:|", 5, 0, 7, 2},  // a flag for each beam level
      {"L:1/4\nK:F", "[CEG] [FAc]2 F/G/|", 8, 1, 0, 1},
      {"L:1/8\nK:C", "{g}A2 {ag}B2 c8|]", 3, 0, 3, 1},  // grace notes: one small flag each
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const NwFile file = testing::ConvertToFile(std::string("T:Small\n") + c.header, c.body);
    const std::string svg = RenderSvg(file);
    EXPECT_EQ(XmlProblem(svg), "");
    EXPECT_EQ(CountClass(svg, "note-head"), c.heads);
    EXPECT_EQ(CountClass(svg, "beam"), c.beams);
    EXPECT_EQ(CountClass(svg, "flag"), c.flags);
    EXPECT_EQ(CountClass(svg, "bar-line"), c.bar_lines);
    EXPECT_EQ(CountClass(svg, "beam"), BeamsOf(file));
  }
}

// The marks the page has no glyph for are drawn from what it has: the
// fermata's arc as a curve over a dot of strokes, mordents and the tenuto as
// strokes, the accent, turn and breath as their signs.
TEST(NwSvg, MarksDrawnFromCurvesStrokesAndSigns) {
  struct Case {
    const char* body;
    std::size_t curves, lines;
    const char* sign;
  };
  const Case cases[] = {
      {"HA|", 1, 2, ""},  {"PA|", 0, 4, ""},       {"MA|", 0, 5, ""},         {"!tenuto!A|", 0, 1, ""},
      {"LA|", 0, 0, ">"}, {"!turn!A|", 0, 0, "~"}, {"!breath!A|", 0, 0, ","},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const std::string svg = RenderSvg(testing::ConvertToFile("L:1/4\nK:C", c.body));
    EXPECT_EQ(XmlProblem(svg), "");
    EXPECT_EQ(CountClass(svg, "curve"), c.curves);
    EXPECT_EQ(CountClass(svg, "line"), c.lines);
    if (*c.sign != 0) {
      EXPECT_NE(svg.find(std::string(">") + (std::string_view(c.sign) == ">" ? "&gt;" : c.sign) + "</text>"),
                std::string::npos);
    }
  }
}

// A key change within a staff to fewer accidentals draws the naturals that
// cancel the old ones where they stood in its signature, then the new signature.
TEST(NwSvg, AKeyChangeDrawsItsNaturals) {
  const NwFile file = testing::ConvertToFile("L:1/8\nK:D", "FA[K:C]FA|");
  const std::string svg = RenderSvg(file);
  EXPECT_EQ(XmlProblem(svg), "");
  EXPECT_EQ(CountClass(svg, "accidental"), 2u);  // on f and on c
  const NwStaff& staff = file.staves[0];
  std::vector<const NwObject*> naturals;
  for (const NwObject& o : staff.objects) {
    if (o.As<NwAccidental>() != nullptr) naturals.push_back(&o);
  }
  ASSERT_EQ(naturals.size(), 2u);
  // Each at the height of the sharp it cancels, centred on its own x as a key signature's are.
  EXPECT_EQ(naturals[0]->signed_y(), staff.baseline - 3 * 4);
  EXPECT_EQ(naturals[1]->signed_y(), staff.baseline - 3 * 1);
  for (const NwObject* natural : naturals) {
    const std::string centre =
        "translate(" + std::to_string(natural->signed_x() + 4) + " " + std::to_string(natural->signed_y()) + ")";
    EXPECT_NE(svg.find(centre), std::string::npos) << centre;
  }
}

TEST(NwSvg, StaffLinesLieAroundTheBaselineUpToTheStaffEnd) {
  // Two staves: the first stretched to 960, the short last one drawn in.
  const NwFile file = testing::ConvertToFile("T:Lines\nL:1/8\nK:C", "abcd|efga|\nab|");
  ASSERT_EQ(file.staves.size(), 2u);
  const std::string svg = RenderSvg(file);
  EXPECT_NE(svg.find("class=\"staff\" d=\"M34,63 H960 M34,69 H960 M34,75 H960 M34,81 H960 M34,87 H960 \""),
            std::string::npos)
      << svg;
  const int end = static_cast<int>(file.staves[1].end_x);
  ASSERT_LT(end, 300);
  // The closing bar line, drawn a little right of its x, ends the staff.
  const std::string bar_right = std::to_string(file.staves[1].objects.back().x + 2);
  EXPECT_NE(svg.find("class=\"staff\" d=\"M34,153 H" + bar_right + " M34,159 H" + bar_right), std::string::npos) << svg;
}

// The credit lines end at the page's right edge; the subtitle, in the origin
// line's style, is centred under the title like it.
TEST(NwSvg, CreditsEndAtTheRightEdgeAndTheSubtitleIsCentred) {
  const NwFile file = testing::ConvertToFile("T:Kesh\nT:Jig\nC:Trad.\nO:Ireland\nL:1/8\nK:G", "GAB|");
  const std::string svg = RenderSvg(file);
  struct Case {
    const char* text;
    const char* drawn;
  };
  const Case cases[] = {
      {"Kesh", "x=\"477\" y=\"16.5\" text-anchor=\"middle\""},
      {"Jig", "x=\"477\" y=\"28.5\" text-anchor=\"middle\""},
      {"Trad.", "x=\"960\" y=\"14.62\" text-anchor=\"end\""},
      {"Ireland", "x=\"960\" y=\"28.5\" text-anchor=\"end\""},
  };
  for (const Case& c : cases) {
    const std::size_t text = svg.find(std::string(">") + c.text + "</text>");
    ASSERT_NE(text, std::string::npos) << c.text;
    const std::size_t element = svg.rfind("<text", text);
    EXPECT_NE(svg.substr(element, text - element).find(c.drawn), std::string::npos)
        << svg.substr(element, text - element);
  }
}

TEST(NwSvg, WordsAfterTheTuneStartAtTheLeftMarginAndThePageHoldsThem) {
  const NwFile file = testing::ConvertToFile("L:1/4\nK:C", "cd|\nw:la la\nW:The end");
  const std::string svg = RenderSvg(file);
  const std::size_t text = svg.find(">The end</text>");
  ASSERT_NE(text, std::string::npos);
  const std::size_t element = svg.rfind("<text", text);
  EXPECT_NE(svg.substr(element, text - element).find("x=\"40\" y=\"137.75\" text-anchor=\"start\""), std::string::npos)
      << svg.substr(element, text - element);
  // The line stands at y 131 (56 under the staff's baseline), lower than a
  // page of one staff reaches (150).
  EXPECT_NE(svg.find("viewBox=\"0 0 1000 161\""), std::string::npos);
  const std::size_t syllable = svg.find(">la</text>");
  ASSERT_NE(syllable, std::string::npos);
  EXPECT_NE(svg.substr(svg.rfind("<text", syllable), syllable).find("text-anchor=\"middle\""), std::string::npos);
}

// Puts characters into a text piece of the file, as another program may write them.
void SetText(NwFile& file, std::string_view old_text, std::string_view new_text) {
  for (NwStaff& staff : file.staves) {
    for (NwObject& object : staff.objects) {
      NwText* text = object.As<NwText>();
      if (text == nullptr || text->view() != old_text) continue;
      *text = MakeTextPiece(text->style, new_text);
      return;
    }
  }
  ADD_FAILURE() << "no text piece \"" << old_text << "\"";
}

TEST(NwSvg, TextIsEscapedAndKeptToAscii) {
  // The page's bytes are characters of the Windows Western code page, one
  // byte each: two bytes that would be UTF-8 are two characters.
  NwFile file = testing::ConvertToFile("T:Fish & Chips <1>\nC:Rene\nL:1/8\nK:C", "\"ete\"A \"xzy\"B \"quote\"c|");
  SetText(file, "Rene", "Ren\xC3\xA9");
  SetText(file, "ete", "\xE9t\xE9");
  SetText(file, "xzy", "x\x90y");
  SetText(file, "quote", "\x93\x80\x85\x94");
  const std::string svg = RenderSvg(file);
  EXPECT_EQ(XmlProblem(svg), "");
  EXPECT_TRUE(std::all_of(svg.begin(), svg.end(), [](char c) { return static_cast<unsigned char>(c) < 128; }));
  for (const char* expected : {">Fish &amp; Chips &lt;1&gt;</text>", ">Ren&#xC3;&#xA9;</text>", ">&#xE9;t&#xE9;</text>",
                               ">x?y</text>", ">&#x201C;&#x20AC;&#x2026;&#x201D;</text>"}) {
    EXPECT_NE(svg.find(expected), std::string::npos) << expected << "\n" << svg;
  }
}

TEST(NwSvg, DrawsAFileWhoseRecordsHoldAnyBytes) {
  // Every file that reads as an NW file gets a picture, whatever its records
  // hold: here each object in turn gets extreme index and parameter bytes.
  const MemoryRun run = testing::Convert(ExampleTunes(), "2");
  testing::ReadSuccessfulRun(run);
  testing::ForEachObjectWithAnyBytes(
      run.output, [](const NwFile& changed, std::size_t staff, std::size_t object, std::uint8_t value) {
        EXPECT_EQ(XmlProblem(RenderSvg(changed)), "")
            << "staff " << staff + 1 << " object " << object + 1 << " bytes " << int{value};
      });
}

// Heads far off their staff get ledger lines only within the staff's band
// of the page, and a page whose drawing would still be huge is refused.
TEST(NwSvg, FarNotesCostLittleAndAHugeDrawingIsRefused) {
  struct Case {
    const char* name;
    unsigned staves, heads;
    std::uint16_t baseline;
    std::int16_t y;
    std::size_t most_bytes;  // 0: refused
  };
  const Case cases[] = {
      {"a head far above", 1, 1, 65535, -32768, 5000},
      {"a staff of heads far above", 1, 255, 65535, -32768, 400'000},
      {"heads far below", 1, 255, 0, 32767, 400'000},
      {"a page full of heads far off", 255, 255, 75, -32768, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> bytes = testing::FileOfFarNotes(c.staves, c.heads, c.baseline, c.y);
    std::string error;
    const std::optional<NwFile> file = ReadNwFile(bytes, error);
    ASSERT_TRUE(file.has_value()) << error;
    if (c.most_bytes == 0) {
      try {
        RenderSvg(*file);
        ADD_FAILURE() << "drawn";
      } catch (const FatalError& refused) {
        EXPECT_EQ(refused.message, "its drawing would take more than 32 MiB; no picture is made");
      }
      continue;
    }
    const std::string svg = RenderSvg(*file);
    EXPECT_EQ(XmlProblem(svg), "");
    EXPECT_LE(svg.size(), c.most_bytes);
    EXPECT_EQ(CountClass(svg, "ledger-line"), c.heads);
  }
}

#ifndef _WIN32
// The Linux program itself; the Windows programs run under Wine in tests/windows/wine_test.
// A fresh folder, removed again at the end of the test.
class Folder : public testing::TempFolderTest {
 protected:
  fs::path WriteExampleNw(int tune) {
    const MemoryRun run = testing::Convert(ExampleTunes(), ReferenceOf(tune));
    const fs::path path = folder_ / ("tune" + std::to_string(tune) + ".nw");
    WriteWholeFile(path, std::string(run.output.begin(), run.output.end()));
    return path;
  }

  // Runs a command line in the folder; its exit status.
  int Run(const std::string& command) const {
    const int status = std::system(("cd '" + folder_.string() + "' && " + command).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

using Nw2Svg = Folder;

TEST_F(Nw2Svg, ExitStatusesMessagesAndNoOverwriting) {
  const fs::path tool = fs::path(STAVIX_BINARY).parent_path() / "nw2svg";
  if (!fs::exists(tool)) GTEST_SKIP() << "nw2svg is not built next to stavix";
  const fs::path nw = WriteExampleNw(1);
  const std::string bytes = ReadWholeFile(nw);
  WriteWholeFile(folder_ / "short.nw", bytes.substr(0, bytes.size() - 5));
  WriteWholeFile(folder_ / "letter.nw", "Dear reader, this is no NW file at all.\n");
  WriteWholeFile(folder_ / "taken.svg", "keep me");
  struct Case {
    std::string arguments;
    int status;
    std::string message;  // part of the one line on standard error; "" for none
  };
  const Case cases[] = {
      {"tune1.nw page.svg", 0, ""},
      {"tune1.nw taken.svg", 1, "nw2svg: taken.svg already exists"},
      {"missing.nw out1.svg", 1, "nw2svg: cannot open missing.nw"},
      {"short.nw out2.svg", 1, "nw2svg: short.nw: truncated NW file"},
      {"letter.nw out3.svg", 1, "nw2svg: letter.nw: not an NW file"},
      {"tune1.nw", 2, "usage: nw2svg FILE.nw OUT.svg"},
      {"", 2, "usage: nw2svg FILE.nw OUT.svg"},
      {"--frobnicate tune1.nw out4.svg", 2, "usage: nw2svg FILE.nw OUT.svg"},
      {"- page2.svg < tune1.nw", 0, ""},
      {"--help > help.txt", 0, ""},
      {"--version > version.txt", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    fs::remove(folder_ / "error.txt");
    EXPECT_EQ(Run("'" + tool.string() + "' " + c.arguments + " 2> error.txt"), c.status);
    const std::string error = ReadWholeFile(folder_ / "error.txt");
    if (c.message.empty()) {
      EXPECT_EQ(error, "");
    } else {
      EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
      EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    }
  }
  std::string error;
  const std::optional<NwFile> file = ReadNwFile(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), error);
  ASSERT_TRUE(file.has_value()) << error;
  EXPECT_EQ(ReadWholeFile(folder_ / "page.svg"), RenderSvg(*file));
  EXPECT_EQ(ReadWholeFile(folder_ / "page2.svg"), RenderSvg(*file));
  EXPECT_EQ(ReadWholeFile(folder_ / "help.txt").rfind("usage: nw2svg FILE.nw OUT.svg", 0), 0u);
  EXPECT_EQ(ReadWholeFile(folder_ / "version.txt"), "nw2svg (STAVIX) 1.3\n");
  EXPECT_EQ(ReadWholeFile(folder_ / "taken.svg"), "keep me");
  for (const char* name : {"out1.svg", "out2.svg", "out3.svg", "out4.svg"})
    EXPECT_FALSE(fs::exists(folder_ / name)) << name;
}

using RenderedPage = Folder;

TEST_F(RenderedPage, RsvgConvertMakesAPictureOfThePage) {
  if (std::system("command -v rsvg-convert > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "rsvg-convert is not installed (Debian package librsvg2-bin)";
  }
  const NwFile file = testing::ReadSuccessfulRun(testing::Convert(ExampleTunes(), "1"));
  WriteWholeFile(folder_ / "page.svg", RenderSvg(file));
  ASSERT_EQ(Run("rsvg-convert page.svg -o page.png 2> error.txt"), 0) << ReadWholeFile(folder_ / "error.txt");
  if (std::system("command -v xmllint > /dev/null 2>&1") == 0) {
    EXPECT_EQ(Run("xmllint --noout page.svg 2> error.txt"), 0) << ReadWholeFile(folder_ / "error.txt");
  }
  const std::string png = ReadWholeFile(folder_ / "page.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  const auto word = [&](std::size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  EXPECT_EQ(word(16), 1000);  // width and height from the picture's header
  EXPECT_EQ(word(20), static_cast<int>(90 * file.staves.size() + 60));
  // A picture with that much music on it does not compress to almost nothing.
  EXPECT_GT(png.size(), 10000u);
}

#endif  // _WIN32

}  // namespace
}  // namespace stavix
