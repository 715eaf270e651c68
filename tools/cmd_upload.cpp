#include <CLI/CLI.hpp>

#include "tools/commands.h"

namespace pl::ctl {
void AddUploadCommands(CLI::App& app) { (void)app; }
} // namespace pl::ctl
