// Entry of the program `setup`: answers --help and --version, starts the
// terminal backend of the emulated PC, runs the program on it and ends with
// its status.
#include <cstdio>
#include <string>
#include <unistd.h>

#include "platform/terminal.h"
#include "setup/setup.h"
#include "program.h"

namespace {
constexpr const char* usage_text =
    "usage: setup [--help | --version]\n"
    "Edits the cheque package's settings in setup.dbt, found in the current\n"
    "directory or along PATH, in a terminal of at least 80 x 25. See setup(1).\n";
}  // namespace

int main(int argc, char** argv) {
    // Nothing else is done, the terminal not touched, for any argument.
    if (argc == 2)
        if (int status = standard_option(argv[1], "setup", usage_text); status >= 0) return status;
    if (argc > 1) return usage_error(usage_text);
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
        std::fputs("setup: standard input and output must be a terminal\n", stderr);
        return 1;
    }
    std::string error;
    auto machine = platform::start_terminal(error);
    if (!machine) {
        std::fprintf(stderr, "setup: %s\n", error.c_str());
        return 1;
    }
    platform::set_pc(machine.get());
    const int status = run_setup();
    machine->terminate(status);
}
