// The Windows file layer against the real file system (run under Wine in CI):
// an output is invisible under its name until it is complete, never replaces
// anything, and names in any language and of any length work.
#include "system/windows_file_system.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/temp_folder.h"
#include "system/program_shell.h"
#include "system/windows_system.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

// path::string() would go through the narrow code page on Windows and could lose characters;
// u8string() does not.
std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The char8_t string makes the path read the bytes as UTF-8 rather than in the narrow code page.
fs::path FromUtf8(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

bool Write(OutputFile& file, std::string_view text) {
  return file.Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string ReadAll(ByteSource& source) {
  std::string text;
  // A block this small makes longer contents take several reads, so the joins between them are
  // tested too. A read of zero bytes ends the loop.
  std::uint8_t block[7];
  while (std::size_t n = source.Read(block)) text.append(reinterpret_cast<const char*>(block), n);
  return text;
}

// Removes a folder tree of any depth, given with the "\\?\" prefix;
// std::filesystem stops at the classic path length.
void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW entry;
  // The search returns its first entry together with the handle, which is why the loop tests at
  // its end. A continue in the loop still goes through FindNextFileW and so moves on.
  const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(search, &entry));
    // Closed before the folder is removed, since a folder does not go away while a handle to it is
    // open.
    FindClose(search);
  }
  // Works only on an empty folder, so it has to come after the contents.
  RemoveDirectoryW(folder.c_str());
}

class WindowsFiles : public testing::TempFolderTest {
 protected:
  std::string Name(const std::string& leaf) const { return Utf8(folder_) + "\\" + leaf; }
  // Creates an output and checks, on each call, that a missing file comes with a reason and a
  // created one without. The fault is kept in last_fault_ for tests that look at its details.
  std::unique_ptr<OutputFile> Create(const std::string& name) {
    FileFault fault;
    std::unique_ptr<OutputFile> file = files_.CreateNew(name, fault);
    EXPECT_EQ(file == nullptr, !fault.reason.empty());
    last_fault_ = fault;
    return file;
  }
  WindowsFileSystem files_;
  FileFault last_fault_;  // of the last Create
};

TEST_F(WindowsFiles, AnOutputGetsItsNameOnlyWhenComplete) {
  const std::string name = Name("out.nw");
  std::unique_ptr<OutputFile> file = Create(name);
  ASSERT_TRUE(file);
  ASSERT_TRUE(Write(*file, "01234"));
  ASSERT_TRUE(Write(*file, "56789"));
  // The bytes are already written, but nothing may be found under the final name before the close.
  EXPECT_FALSE(files_.Exists(name));
  ASSERT_EQ(Entries().size(), 1u);  // the temporary file, hidden
  const DWORD hidden = GetFileAttributesW((folder_ / *Entries().begin()).c_str());
  EXPECT_NE(hidden & FILE_ATTRIBUTE_HIDDEN, 0u);

  EXPECT_EQ(file->Close(), Naming::kNamed);
  EXPECT_EQ(Entries(), std::set<std::string>{"out.nw"});
  EXPECT_EQ(ReadFile("out.nw"), "0123456789");
  EXPECT_EQ(GetFileAttributesW((folder_ / "out.nw").c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
  // Destroying the object after a successful close must not take the file with it.
  file.reset();
  files_.Remove(name);  // not this layer's to erase any more
  EXPECT_EQ(ReadFile("out.nw"), "0123456789");
}

TEST_F(WindowsFiles, AnEntryThatAppearsMeanwhileIsNeverReplaced) {
  const std::string name = Name("out.nw");
  std::unique_ptr<OutputFile> file = Create(name);
  ASSERT_TRUE(file);
  ASSERT_TRUE(Write(*file, "new bytes"));
  // The other file arrives after the output was created, so a check at creation cannot see it; the
  // close itself has to refuse the name.
  WriteFile("out.nw", "someone else's");
  EXPECT_EQ(file->Close(), Naming::kNameTaken) << "the close published over another file";
  files_.Remove(name);
  // One entry means that the temporary file is gone as well, not only that the other file
  // survived.
  EXPECT_EQ(Entries(), std::set<std::string>{"out.nw"});
  EXPECT_EQ(ReadFile("out.nw"), "someone else's");
}

TEST_F(WindowsFiles, AnUnfinishedOutputLeavesNothing) {
  struct Case {
    const char* what;
    bool close_unfinished;
    bool remove;
  };
  // The last case has neither a close nor a Remove, so the destructor alone must clean up.
  const Case cases[] = {
      {"closed unfinished and removed", true, true},
      {"removed while open", false, true},
      {"dropped", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = Name("out.nw");
    std::unique_ptr<OutputFile> file = Create(name);
    ASSERT_TRUE(file);
    ASSERT_TRUE(Write(*file, "part"));
    if (c.close_unfinished) file->CloseUnfinished();
    if (c.remove) files_.Remove(name);
    file.reset();
    EXPECT_EQ(Entries(), std::set<std::string>{});
  }
}

TEST_F(WindowsFiles, NamesInAnyLanguageAndOfAnyLength) {
  std::string long_folder = Utf8(folder_);
  // Six levels of 61 characters, separator included, add 366 to the path, which takes it past
  // MAX_PATH (260).
  for (int level = 0; level < 6; ++level) {
    long_folder += "\\" + std::string(60, static_cast<char>('a' + level));
    ASSERT_TRUE(fs::create_directory(FromUtf8(long_folder)));
  }
  // Without this the long names below could turn into ordinary ones unnoticed.
  ASSERT_GT(long_folder.size(), static_cast<std::size_t>(MAX_PATH));
  // The last name mixes both kinds of slash and passes through a folder "slashes" that is never
  // made, so ".." has to be resolved in the text of the name and not on disk.
  const std::string names[] = {
      Name("Caf\xC3\xA9 M\xC3\xBCller.nw"), Name("\xE6\x97\xA5\xE6\x9C\xAC\xE3\x81\xAE\xE6\x9B\xB2.nw"),
      Name("with blanks and.dots.nw"),      long_folder + "\\tune.nw",
      long_folder + "/slashes/../tune2.nw",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(files_.Exists(name));
    std::unique_ptr<OutputFile> file = Create(name);
    ASSERT_TRUE(file);
    // Each file holds its own name, so opening the wrong one would show in the content.
    ASSERT_TRUE(Write(*file, name));
    ASSERT_EQ(file->Close(), Naming::kNamed);
    EXPECT_TRUE(files_.Exists(name));
    EXPECT_TRUE(fs::exists(FromUtf8(name)));
    FileFault fault;
    std::unique_ptr<ByteSource> source = files_.OpenForReading(name, fault);
    ASSERT_TRUE(source);
    EXPECT_EQ(ReadAll(*source), name);
    // The source has been read to its end; seeking must bring it back to give everything from the
    // fourth byte on.
    ASSERT_TRUE(source->SeekTo(3));
    EXPECT_EQ(ReadAll(*source), name.substr(3));
  }
  // The prefix turns off path normalisation, so the path must be absolute and written with
  // backslashes. The folder of 60 a's is the top of the long tree; the other files are left to
  // TearDown.
  RemoveTree(L"\\\\?\\" + fs::absolute(folder_ / std::string(60, 'a')).wstring());
}

TEST_F(WindowsFiles, WhatCannotBeReadOrCreated) {
  fs::create_directory(folder_ / "folder");
  WriteFile("taken.nw", "keep me");
  struct Read {
    const char* leaf;
    bool is_folder;
    const char* reason;
  };
  // A missing file and a missing folder on the way to it give the same reason; only opening a
  // folder sets is_folder.
  const Read reads[] = {
      {"folder", true, "Is a directory"},
      {"missing.abc", false, "No such file or directory"},
      {"missing\\tune.abc", false, "No such file or directory"},
  };
  for (const Read& c : reads) {
    SCOPED_TRACE(c.leaf);
    FileFault fault;
    EXPECT_EQ(files_.OpenForReading(Name(c.leaf), fault), nullptr);
    EXPECT_EQ(fault.is_folder, c.is_folder);
    EXPECT_EQ(fault.reason, c.reason);
  }
  // Asked from the system layer, so that the test does not fix its wording. The table below keeps
  // pointers into this string and into too_long, so both must outlive it.
  const std::string invalid_name = ErrorText(ERROR_INVALID_NAME);
  // One character more than the 255 that a single name may have.
  const std::string too_long = std::string(256, 'x');
  struct Creation {
    const char* leaf;
    bool already_exists;
    const char* reason;
  };
  // A folder in the way counts as existing, just as a file does. On NTFS the colon in "x:y.nw"
  // would name a stream of a file x, so that name has to be refused as invalid.
  const Creation creations[] = {
      {"taken.nw", true, "File exists"},
      {"folder", true, "File exists"},
      {"missing\\out.nw", false, "No such file or directory"},
      {"x?.nw", false, invalid_name.c_str()},
      {"x|.nw", false, invalid_name.c_str()},
      {"folder\\x:y.nw", false, invalid_name.c_str()},
      {too_long.c_str(), false, "File name too long"},
  };
  for (const Creation& c : creations) {
    SCOPED_TRACE(c.leaf);
    EXPECT_EQ(Create(Name(c.leaf)), nullptr);
    EXPECT_EQ(last_fault_.already_exists, c.already_exists);
    EXPECT_EQ(last_fault_.reason, c.reason);
  }
  // None of the refused creations may leave anything behind, a temporary file included.
  EXPECT_EQ(Entries(), (std::set<std::string>{"folder", "taken.nw"}));
  EXPECT_EQ(ReadFile("taken.nw"), "keep me");
}

TEST_F(WindowsFiles, OutputFolders) {
  WriteFile("file", "x");
  fs::create_directory(folder_ / "there");
  struct Case {
    const char* leaf;
    bool made;
    const char* error;
  };
  // A folder that is already there counts as made, but a file of that name does not, and missing
  // parents are not created.
  const Case cases[] = {
      {"new", true, ""},
      {"there", true, ""},
      {"Ordner \xC3\xBC", true, ""},
      {"file", false, "not a folder"},
      {"missing\\new", false, "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leaf);
    std::string error;
    EXPECT_EQ(MakeFolder(Name(c.leaf), error), c.made);
    EXPECT_EQ(error, c.error);
    if (c.made) {
      EXPECT_TRUE(fs::is_directory(FromUtf8(Name(c.leaf))));
    }
  }
}

}  // namespace
}  // namespace stavix
