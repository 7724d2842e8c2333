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

}  // namespace stavix
