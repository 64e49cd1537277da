// The headless backend: an emulated PC for tests. Keys and clicks come from a
// script, one event each time the program waits (a script that runs dry
// throws ScriptDry, so a test never hangs), time is a counter that sleeping
// advances, beeps are recorded, the screen is read as cells, and any file
// call can be made to fail on its Nth use with a chosen errno.
#pragma once

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/pc.h"

namespace platform {

// The program waited for input that the script did not hold.
struct ScriptDry : std::runtime_error {
    ScriptDry() : std::runtime_error("input script ran dry") {}
};

// The program ended through terminate().
struct Terminated {
    int status;
};

class HeadlessPc : public Pc {
public:
    explicit HeadlessPc(int video_mode = 3, bool mouse = true);

    // ---- script -----------------------------------------------------------
    // A key by its library key code: a character (1-255) or 0x200 + scan code.
    HeadlessPc& key(int code);
    HeadlessPc& keys(std::initializer_list<int> codes);
    // Each character of `text` typed as its own key.
    HeadlessPc& type(const std::string& text);
    // Several keys typed ahead, all waiting at once.
    HeadlessPc& keys_at_once(std::initializer_list<int> codes);
    // A left-button press at a screen cell (1-based), as the driver reports it.
    HeadlessPc& click(int row, int col, std::uint16_t buttons = 1);
    // Pointer movement with the given buttons held.
    HeadlessPc& move(int row, int col, std::uint16_t buttons = 0);
    bool script_done() const { return script_.empty(); }
    std::size_t script_left() const { return script_.size(); }

    // ---- observation --------------------------------------------------------
    std::uint16_t cell(int row, int col) const;  // 1-based
    std::uint8_t ch(int row, int col) const { return cell(row, col) & 0xFF; }
    std::uint8_t attr(int row, int col) const { return cell(row, col) >> 8; }
    // `len` characters from (row, col), character 0 shown as a blank.
    std::string text(int row, int col, int len) const;
    std::string row_text(int row) const { return text(row, 1, screen_cols); }
    // The 25 rows, each ended by a newline.
    std::string screen_text() const;
    // Fills the whole page with one cell (to see what a box restores).
    void fill(std::uint16_t cell_value);

    struct Beep {
        std::uint32_t start;
        std::uint32_t duration;
        std::uint16_t frequency;
    };
    std::vector<Beep> beeps;
    int video_restores = 0;
    bool mouse_reporting = false;  // the driver was enabled and not yet stopped

    // ---- faults -------------------------------------------------------------
    // Fail the nth call (1-based) of this kind with errno `err`; with
    // `persistent` every later call fails too.
    void fail_call(FileCall call, int nth, int err, bool persistent = false);
    void clear_faults();
    int calls(FileCall call) const { return counts_[static_cast<int>(call)]; }

    // ---- Pc ---------------------------------------------------------------
    int video_mode() const override { return mode_; }
    void restore_video_mode() override { ++video_restores; }
    bool key_waiting() override;
    KeyPair read_key() override;
    void poll_input() override {}
    void idle() override;
    bool mouse_enable() override;
    bool mouse_reset() override;
    void mouse_disable() override { mouse_reporting = false; }
    void speaker_on(std::uint16_t frequency) override;
    void speaker_off() override;
    std::uint32_t millis() override { return now_; }
    void sleep_until(std::uint32_t target_ms) override;
    [[noreturn]] void terminate(int status) override;

protected:
    int injected_fault(FileCall call) override;

private:
    struct Event {
        std::vector<KeyPair> keys;
        bool mouse = false;
        MouseState state;
        std::uint16_t bits = 0;
    };
    std::deque<Event> script_;
    std::deque<KeyPair> buffer_;
    int mode_;
    bool has_mouse_;
    std::uint32_t now_ = 0;
    bool sounding_ = false;
    std::uint32_t sound_start_ = 0;
    std::uint16_t sound_freq_ = 0;
    long idle_spins_ = 0;
    struct Fault {
        FileCall call;
        int nth;
        int err;
        bool persistent;
    };
    std::vector<Fault> faults_;
    int counts_[file_call_kinds] = {};
};

// Turns a library key code into the BIOS pair a keyboard would deliver.
KeyPair key_pair(int code);

}  // namespace platform
