// Entry of the program `setup`: starts the terminal backend of the emulated
// PC, runs the program on it and ends with its status.
#include <cstdio>
#include <string>
#include <unistd.h>

#include "platform/terminal.h"
#include "setup/setup.h"

int main() {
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
