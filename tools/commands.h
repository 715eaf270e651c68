#pragma once
// pointlarkctl's subcommands, one registration function per group (each in its own file).
namespace CLI { class App; }

namespace pl::ctl {
void AddConfigCommands(CLI::App& app);   // config, default-profile, show
void AddDeviceCommands(CLI::App& app);   // devices, firmware
void AddUploadCommands(CLI::App& app);   // trace, upload
void AddLibraryCommands(CLI::App& app);  // macros ..., guns ...
} // namespace pl::ctl
