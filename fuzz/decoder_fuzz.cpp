// Fuzz target for the terminal input decoder: any byte stream, cut into any
// reads, gives keys and mouse reports without a crash or a read out of
// bounds, and bytes left waiting are always decided once the Esc wait is over
// (the terminal backend would otherwise wait on them for ever).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/input.h"

// Rows as a console keymap gives them: one a prefix of another, one without a key.
const std::vector<platform::KeyRow> console_rows = {
    {"\x1B[23~", 0x254}, {"\x1B[2", 0x255}, {"\x1B\t", 0}, {"\x1B[[A", 0x23B}};

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const auto family = static_cast<platform::TermFamily>(data[0] % 3);
    const bool utf8 = (data[0] & 4) != 0;
    const std::vector<platform::KeyRow>* rows = (data[0] & 8) ? &console_rows : nullptr;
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
        if (since >= 25 && d.consumed != pending.size()) __builtin_trap();
        for (const auto& e : d.events) {
            if (!e.is_mouse) continue;
            std::uint16_t bits = 0;
            mouse = platform::apply_mouse(mouse, e.mouse, bits);
            if (mouse.x > 632 || mouse.y > 192) __builtin_trap();
        }
        pending.erase(0, d.consumed);
    }
    platform::Decoded last = platform::decode_input(pending, 1000, 25, family, utf8, rows);
    if (last.consumed != pending.size()) __builtin_trap();
    return 0;
}
