// The console a conversion reports its steps on.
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

// Prints text and ends the line.
void PrintLine(Console& console, std::string_view text = {});

// The text with every control character but the tab (the bytes below 32, and
// 127) as '?', for texts from the ABC file on the console: a title cannot
// move the cursor, clear the screen or retitle the user's terminal.
std::string ConsoleSafe(std::string_view text);

}  // namespace stavix
