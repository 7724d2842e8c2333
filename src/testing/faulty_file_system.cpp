/*
 * Wraps the files another file system creates, so that writes past a size limit or a successful
 * close can be made to fail. The limit and the close switch are read through a reference at each
 * call, so changing them affects files already open, and the file system must outlive its files.
 */
#include "testing/faulty_file_system.h"

namespace stavix {

namespace {

class FaultyOutputFile final : public OutputFile {
 public:
  FaultyOutputFile(std::unique_ptr<OutputFile> file, const FaultyFileSystem& faults)
      : file_(std::move(file)), faults_(faults) {}
  bool Write(std::span<const std::uint8_t> data) override {
    // With a limit of 10 and 8 bytes written, 2 more pass but 3 are refused whole, leaving the
    // position at 8.
    if (position_ + data.size() > faults_.write_limit) return false;
    position_ += data.size();
    return file_->Write(data);
  }
  Naming Close() override {
    // The wrapped file is closed first, so an injected failure changes only the answer; kNameTaken
    // still comes through.
    const Naming naming = file_->Close();
    return naming == Naming::kNamed && faults_.fail_close ? Naming::kNotStored : naming;
  }
  std::string Fault() const override { return "injected fault"; }
  void CloseUnfinished() override { file_->CloseUnfinished(); }

 private:
  std::unique_ptr<OutputFile> file_;
  const FaultyFileSystem& faults_;
  std::size_t position_ = 0;
};

}  // namespace

std::unique_ptr<OutputFile> FaultyFileSystem::CreateNew(const std::string& path, FileFault& fault) {
  // Thrown before the wrapped call, so no file is left behind.
  if (out_of_memory_on_create) throw std::bad_alloc();
  std::unique_ptr<OutputFile> file = files_.CreateNew(path, fault);
  if (!file) return nullptr;
  return std::make_unique<FaultyOutputFile>(std::move(file), *this);
}

std::unique_ptr<OutputFile> FaultyFileSystem::CreateReplacing(const std::string& path, FileFault& fault) {
  if (out_of_memory_on_create) throw std::bad_alloc();
  std::unique_ptr<OutputFile> file = files_.CreateReplacing(path, fault);
  if (!file) return nullptr;
  return std::make_unique<FaultyOutputFile>(std::move(file), *this);
}

}  // namespace stavix
