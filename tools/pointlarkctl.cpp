// pointlarkctl: the command-line front end of Pointlark.
#include <CLI/CLI.hpp>

#include "tools/commands.h"

int main(int argc, char** argv) {
    CLI::App app{"pointlarkctl: inspect and program the mouse from the command line"};
    app.require_subcommand(1);
    pl::ctl::AddConfigCommands(app);
    pl::ctl::AddDeviceCommands(app);
    pl::ctl::AddUploadCommands(app);
    pl::ctl::AddLibraryCommands(app);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    return 0;
}
