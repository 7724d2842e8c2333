// The console: every message of a run goes to standard output.
#pragma once

#include <string>
#include <string_view>

namespace stavix {

class Console {
 public:
  virtual ~Console() = default;
  virtual void Write(std::string_view text) = 0;
};

// Collects the console text of a run in memory.
class StringConsole final : public Console {
 public:
  void Write(std::string_view text) override { text_.append(text); }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// Writes straight to standard output, so that nothing is lost when a signal ends
// the run (defined with the rest of the programs' shell, for each system).
class StdoutConsole final : public Console {
 public:
  void Write(std::string_view text) override;
};

// Prints text and ends the line.
void PrintLine(Console& console, std::string_view text = {});

void PrintBanner(Console& console);
void PrintUsage(Console& console);

}  // namespace stavix
