// pointlarkctl: the command-line front end of Pointlark.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <new>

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
    } catch (const std::bad_alloc&) {
        // Every command: running out of memory is a message and a failure, never an abort.
        std::fputs("pointlarkctl: out of memory\n", stderr);
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pointlarkctl: %s\n", e.what());
        return 1;
    }
    return 0;
}
