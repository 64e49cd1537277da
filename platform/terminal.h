// The terminal backend: the emulated PC shown in a Unix terminal through
// ncurses, with input read and decoded by the backend itself.
#pragma once

#include <memory>
#include <string>

#include "platform/identity.h"
#include "platform/keymap.h"
#include "platform/pc.h"

namespace platform {

// Takes over the terminal on standard input and output (alternate screen,
// raw input, the terminal restored on every way out). Null, with a message
// for the user in `error`, when there is no terminal or TERM is unknown.
std::unique_ptr<Pc> start_terminal(std::string& error);

// On a Linux virtual console, the keys its keymap sends and cannot send, as
// read at start; null on any other terminal.
const ConsoleKeys* console_keymap_keys();

// What the terminal has said about itself so far.
struct IdentityState {
    bool asked = false;    // it speaks CSI sequences and was asked at start
    bool settled = false;  // every answer it will give is in, or overdue
    TerminalAnswers answers;
};

// The identity of the running terminal; nothing asked when none runs.
IdentityState terminal_identity();

}  // namespace platform
