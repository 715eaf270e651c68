#include <CLI/CLI.hpp>

#include "tools/commands.h"

namespace pl::ctl {
void AddConfigCommands(CLI::App& app) { (void)app; }
} // namespace pl::ctl
