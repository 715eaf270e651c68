#pragma once
// pointlarkctl's subcommands, one registration function per group (each in its own file).
#include <string>

namespace CLI { class App; }

namespace pl {
struct Config;
}

namespace pl::ctl {
// The configuration an --ini option names (empty: Data.ini beside the program, whose absence
// gives the built-in defaults as in the program). A named file that cannot be read is an error
// with a message and exit status 1, unless namedMayBeMissing (trace: the defaults' upload).
Config ReadConfigOption(const std::string& ini, bool namedMayBeMissing = false);

void AddConfigCommands(CLI::App& app);   // config, default-profile, show
void AddDeviceCommands(CLI::App& app);   // devices, firmware
void AddUploadCommands(CLI::App& app);   // trace, upload
void AddLibraryCommands(CLI::App& app);  // macros ..., guns ...
} // namespace pl::ctl
