// Fuzz target for the terminal input decoder: any byte stream, cut into any
// reads, gives keys, mouse reports and answers without a crash or a read out
// of bounds, and bytes left waiting are decided once the Esc wait is over
// (the terminal backend would otherwise wait on them for ever), except half
// an answer or report, which waits for more input, and never long.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/input.h"

// Rows as a console keymap and terminfo entries give them: one a prefix of
// another, one without a key, one that starts an old mouse report, one that
// starts an answer, one of a control byte and more, one of DEL alone.
const std::vector<platform::KeyRow> rows_given = {
    {"\x1B[23~", 0x254}, {"\x1B[2", 0x255}, {"\x1B\t", 0}, {"\x1B[[A", 0x23B}, {"\x1B[M", 0x23B},
    {"\x1BP", 0x23B}, {"\x01@\r", 0x23B}, {"\x7F", 0x253}, {"\x1B[?5i", 0x23C}};

// Bytes left waiting past the Esc wait: half an answer or report, no longer than one can be.
bool held(const std::string& left, int wait_ms) {
    if (left.empty()) return true;
    if (wait_ms != -1 || left.size() > 300 || left.size() < 3 || left[0] != '\x1B') return false;
    if (left[1] == 'P') return left[2] == '>';
    return left[1] == '[' && (left[2] == '<' || left[2] == '>' || left[2] == '?');
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const auto family = static_cast<platform::TermFamily>(data[0] % 3);
    const bool utf8 = (data[0] & 4) != 0;
    const std::vector<platform::KeyRow>* rows = (data[0] & 8) ? &rows_given : nullptr;
    const std::size_t chunk = 1 + data[1] % 16;  // bytes per read
    data += 2;
    size -= 2;

    std::string pending;
    platform::MouseState mouse;
    for (std::size_t at = 0; at < size; at += chunk) {
        pending.append(reinterpret_cast<const char*>(data + at), std::min(chunk, size - at));
        const int since = data[at] % 40;  // milliseconds since the read, around the 25 ms wait
        platform::Decoded d = platform::decode_input(pending, since, 25, family, utf8, rows);
        if (d.consumed > pending.size()) __builtin_trap();
        if (since >= 25 && !held(pending.substr(d.consumed), d.wait_ms)) __builtin_trap();
        for (const auto& e : d.events) {
            if (!e.is_mouse) continue;
            std::uint16_t bits = 0;
            mouse = platform::apply_mouse(mouse, e.mouse, bits);
            if (mouse.x > 632 || mouse.y > 192) __builtin_trap();
        }
        pending.erase(0, d.consumed);
    }
    platform::Decoded last = platform::decode_input(pending, 1000, 25, family, utf8, rows);
    if (!held(pending.substr(last.consumed), last.wait_ms)) __builtin_trap();
    return 0;
}
