// nw2svg: draws the page of an NW file as an SVG picture.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "inspect/nw_reader.h"
#include "inspect/nw_svg.h"

namespace {

constexpr const char* kUsage =
    "usage: nw2svg FILE.nw OUT.svg   draw the page of an NW file as SVG (OUT.svg must not exist)\n";

// The file's bytes, or false with a message.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  std::uint8_t buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      error = "cannot read " + path + ": " + std::strerror(errno);
      close(fd);
      return false;
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  close(fd);
  return true;
}

// Creates the file, which must not exist yet, and writes the text into it; a
// file that cannot be written completely is removed again.
bool WriteNewFile(const std::string& path, const std::string& text, std::string& error) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = errno == EEXIST ? path + " already exists; it is left as it is"
                            : "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot write " + path + ": " + std::strerror(errno);
      close(fd);
      unlink(path.c_str());
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  if (close(fd) != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    unlink(path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << kUsage;
    return 2;
  }
  const std::string input = argv[1];
  const std::string output = argv[2];
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!ReadWholeFile(input, bytes, error)) {
    std::cerr << "nw2svg: " << error << "\n";
    return 1;
  }
  const std::optional<stavix::NwFile> file = stavix::ReadNwFile(bytes, error);
  if (!file) {
    std::cerr << "nw2svg: " << input << ": " << error << "\n";
    return 1;
  }
  if (!WriteNewFile(output, stavix::RenderSvg(*file), error)) {
    std::cerr << "nw2svg: " << error << "\n";
    return 1;
  }
  return 0;
}
