#pragma once
// Where the program's files live: the executable's directory and its Data subdirectory.
#include <string>

namespace pl {

// The directory of the running executable with a trailing '/', taken from /proc/self/exe.
// An override set with SetExeDirectoryOverride takes its place (tests only).
std::string ExeDirectory();
// Replaces ExeDirectory for this process (a trailing '/' is added when missing); an empty
// string removes the override.
void SetExeDirectoryOverride(const std::string& dir);

// exeDir followed by "Data" (no trailing separator), and the default: DataDirectory(ExeDirectory()).
std::string DataDirectory(const std::string& exeDir);
std::string DataDirectory();

} // namespace pl
