// What the programs take from the operating system besides the interrupt
// guard (signal_guard.h): the real file system, the command line, the standard
// streams and the output folder of stavix-all.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include "system/windows_file_system.h"
#else
#include "system/posix_file_system.h"
#endif

namespace stavix {

#ifdef _WIN32
using NativeFileSystem = WindowsFileSystem;
#else
using NativeFileSystem = PosixFileSystem;
#endif

// Makes the standard input, output and error valid before the program opens
// anything else: on POSIX systems each of descriptors 0, 1 and 2 that is
// closed is opened on /dev/null, so that no file the program opens later is
// given one of them and receives the console's text. (Windows gives files
// handles of their own, never a standard one.)
void OpenClosedStandardStreams();

// The arguments after the program's name, in UTF-8 (on Windows read from the
// wide-character command line, so that names in any language arrive as typed).
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Write to standard output and standard error, every byte or until the stream
// fails; a console shows the text in its own characters. The first failure of
// standard output is kept for ProgramStatus; one of standard error has
// nowhere to be told.
void WriteStandardOutput(std::string_view text);
void WriteStandardError(std::string_view text);
// The exit status of a program that would end with `status`: 1 when a write
// to standard output failed, or its close did (a file system may report a
// lost write only then), with one line on standard error that says why.
// Standard output is closed.
int ProgramStatus(std::string_view program, int status);
// Whether standard error is a terminal that can draw the progress bar.
bool StandardErrorIsTerminal();

// Whether the program has a console window of its own, as when Explorer
// starts it (a double-click, or a file dropped on it): no shell shares the
// console, which closes as the program ends. Never on POSIX systems.
bool HasConsoleOfItsOwn();
// Says that a key closes the window, and waits for one in the console.
void WaitForKeyBeforeClosing();

// Creates the folder when it is missing (its parent must exist); false with the
// reason when there is no folder of that name afterwards.
bool MakeFolder(const std::string& folder, std::string& error);

}  // namespace stavix
