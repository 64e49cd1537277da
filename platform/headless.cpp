// The headless backend's script, clock, speaker record and fault table.
#include "platform/headless.h"

namespace platform {

// Codes from 0x200 up are extended keys: character 0 with scan code `code - 0x200`, so 0x23B gives
// {0, 0x3B}. Lower codes keep the code as the character byte, with a scan code only for Backspace,
// Tab, Enter, Esc and Space; 'a' gives {0x61, 0}.
KeyPair key_pair(int code) {
    if (code >= 0x200) return {0, static_cast<std::uint8_t>(code - 0x200)};
    std::uint8_t scan = 0;
    switch (code) {  // the scan codes of the keys that the library looks at by character
    case 8: scan = 0x0E; break;
    case 9: scan = 0x0F; break;
    case 13: scan = 0x1C; break;
    case 27: scan = 0x01; break;
    case ' ': scan = 0x39; break;
    default: break;
    }
    return {static_cast<std::uint8_t>(code), scan};
}

HeadlessPc::HeadlessPc(int video_mode, bool mouse) : mode_(video_mode), has_mouse_(mouse) {}

// Each key is its own script event, so the program sees only one key per idle() call, unlike
// keys_at_once.
HeadlessPc& HeadlessPc::key(int code) {
    Event e;
    e.keys.push_back(key_pair(code));
    script_.push_back(e);
    return *this;
}

HeadlessPc& HeadlessPc::keys(std::initializer_list<int> codes) {
    for (int c : codes) key(c);
    return *this;
}

// Reading as unsigned char turns bytes above 127 into codes 128-255, not negative codes.
HeadlessPc& HeadlessPc::type(const std::string& text) {
    for (unsigned char c : text) key(c);
    return *this;
}

HeadlessPc& HeadlessPc::keys_at_once(std::initializer_list<int> codes) {
    Event e;
    for (int c : codes) e.keys.push_back(key_pair(c));
    script_.push_back(e);
    return *this;
}

HeadlessPc& HeadlessPc::click(int row, int col, std::uint16_t buttons) {
    Event e;
    e.mouse = true;
    // A cell becomes driver coordinates at 8 per cell from 0, so row 3, column 10 gives x 72, y
    // 16; the event bits say left press only when bit 0 of `buttons` is set, else movement.
    e.state = {buttons, static_cast<std::uint16_t>((col - 1) * 8), static_cast<std::uint16_t>((row - 1) * 8)};
    e.bits = (buttons & 1) ? mouse_left_pressed : mouse_moved;
    script_.push_back(e);
    return *this;
}

HeadlessPc& HeadlessPc::move(int row, int col, std::uint16_t buttons) {
    Event e;
    e.mouse = true;
    e.state = {buttons, static_cast<std::uint16_t>((col - 1) * 8), static_cast<std::uint16_t>((row - 1) * 8)};
    e.bits = mouse_moved;
    script_.push_back(e);
    return *this;
}

std::uint16_t HeadlessPc::cell(int row, int col) const {
    // The index is taken modulo video_memory_cells; row 2, column 1 reads cell screen_cols.
    return video_[static_cast<std::size_t>((row - 1) * screen_cols + (col - 1)) % video_memory_cells];
}

std::string HeadlessPc::text(int row, int col, int len) const {
    std::string s;
    for (int i = 0; i < len; ++i) {
        int index = (row - 1) * screen_cols + (col - 1) + i;
        char c = static_cast<char>(video_[static_cast<std::size_t>(index) % video_memory_cells] & 0xFF);
        s += c == 0 ? ' ' : c;
    }
    return s;
}

std::string HeadlessPc::screen_text() const {
    std::string s;
    for (int r = 1; r <= screen_rows; ++r) s += row_text(r) + "\n";
    return s;
}

void HeadlessPc::fill(std::uint16_t cell_value) {
    // Only the visible page's screen_cells cells are written.
    for (int i = 0; i < screen_cells; ++i) video_[static_cast<std::size_t>(i)] = cell_value;
}

bool HeadlessPc::key_waiting() {
    if (!buffer_.empty()) return true;
    // A wait loop that never calls idle() would spin here for ever.
    if (++idle_spins_ > 1000000) throw std::logic_error("program polls for keys without waiting");
    return false;
}

KeyPair HeadlessPc::read_key() {
    while (buffer_.empty()) idle();
    KeyPair k = buffer_.front();
    buffer_.pop_front();
    return k;
}

void HeadlessPc::idle() {
    idle_spins_ = 0;
    if (script_.empty()) throw ScriptDry();
    Event e = script_.front();
    script_.pop_front();
    for (const KeyPair& k : e.keys) buffer_.push_back(k);
    // Keys are always buffered, but a mouse event is dropped unless reporting was enabled.
    if (e.mouse && mouse_reporting) mouse_event(e.state, e.bits);
}

bool HeadlessPc::mouse_enable() {
    mouse_reporting = has_mouse_;
    return has_mouse_;
}

// Clears the pointer state and handler but leaves mouse_reporting as it was.
bool HeadlessPc::mouse_reset() {
    mouse_ = {};
    mouse_install_handler(nullptr, 0);
    return has_mouse_;
}

// A second call while sounding restarts the tone without recording the first.
void HeadlessPc::speaker_on(std::uint16_t frequency) {
    sounding_ = true;
    sound_start_ = now_;
    sound_freq_ = frequency;
}

void HeadlessPc::speaker_off() {
    if (!sounding_) return;
    sounding_ = false;
    // Only sleep_until moves now_, so a tone with no sleep between on and off records a duration
    // of 0.
    beeps.push_back({sound_start_, now_ - sound_start_, sound_freq_});
}

void HeadlessPc::sleep_until(std::uint32_t target_ms) {
    // The signed difference keeps this right across wraparound: now_ 0xFFFFFFF0 and target 0x10
    // differ by 0x20, so time advances; a target already past leaves the clock alone.
    if (static_cast<std::int32_t>(target_ms - now_) > 0) now_ = target_ms;
}

void HeadlessPc::terminate(int status) {
    mouse_reporting = false;
    throw Terminated{status};
}

void HeadlessPc::fail_call(FileCall call, int nth, int err, bool persistent) {
    faults_.push_back({call, nth, err, persistent});
}

void HeadlessPc::clear_faults() { faults_.clear(); }

int HeadlessPc::injected_fault(FileCall call) {
    // Every call is counted, fault or not. With fail_call(c, 2, err, true), calls 2, 3 and on
    // return err; the first matching fault in order wins, and 0 means no fault.
    int n = ++counts_[static_cast<int>(call)];
    for (const Fault& f : faults_) {
        if (f.call == call && (n == f.nth || (f.persistent && n > f.nth))) return f.err;
    }
    return 0;
}

}  // namespace platform
