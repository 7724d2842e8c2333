// The console a conversion reports its steps on.
#pragma once

#include <string>
#include <string_view>

namespace stavix {

class Console {
 public:
  virtual ~Console() = default;
  virtual void Write(std::string_view text) = 0;
  // Text for standard error: where a failure arose, the errors of the command line.
  virtual void WriteError(std::string_view text) = 0;
};

// Collects the console text of a run in memory, and apart from it what goes to standard error.
class StringConsole final : public Console {
 public:
  void Write(std::string_view text) override { text_.append(text); }
  void WriteError(std::string_view text) override { error_text_.append(text); }
  const std::string& text() const { return text_; }
  const std::string& error_text() const { return error_text_; }

 private:
  std::string text_;
  std::string error_text_;
};

// Prints text and ends the line.
void PrintLine(Console& console, std::string_view text = {});

// The text with every control character but the tab (the bytes below 32, and
// 127) as '?', for texts from the ABC file on the console: a title cannot
// move the cursor, clear the screen or retitle the user's terminal.
std::string ConsoleSafe(std::string_view text);

}  // namespace stavix
