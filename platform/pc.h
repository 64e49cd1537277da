// The emulated PC: what the screen library and the setup program expect of
// an IBM PC under DOS (text buffer, BIOS cursor and keyboard, keyboard flag
// byte, mouse driver, speaker, clock, DOS file services and the critical-error
// hook), offered on Unix by one of two backends: the terminal backend for real
// use and the headless backend for tests. Everything the library touches of
// the machine goes through `pc()`, so a test can script input and fail any
// file call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

constexpr int screen_rows = 25;
constexpr int screen_cols = 80;
constexpr int screen_cells = screen_rows * screen_cols;
// One 64 KB video segment; offsets wrap inside it as they do on the PC, so
// output that runs off the visible page lands in memory nobody shows.
constexpr std::size_t video_memory_cells = 32768;

// A BIOS key: character code and scan code (interrupt 16h, function 00h).
struct KeyPair {
    std::uint8_t ch = 0;
    std::uint8_t scan = 0;
};

// Mouse driver state as function 03h reports it: button bits (bit 0 left,
// bit 1 right, bit 2 middle), position in driver units (8 per cell).
struct MouseState {
    std::uint16_t buttons = 0;
    std::uint16_t x = 0;
    std::uint16_t y = 0;
};

// Event mask bits of mouse function 0Ch.
constexpr std::uint16_t mouse_moved = 1;
constexpr std::uint16_t mouse_left_pressed = 2;

using MouseHandler = void (*)();

// What the critical-error handler answers.
enum class CriticalAnswer { retry, fail, quit };
// Called with the DOS device error code (0-12) of a device-level failure.
using CriticalHandler = CriticalAnswer (*)(int device_code);

// The file calls that can fail; the headless backend counts them per kind.
enum class FileCall { open, read, write, seek, close, remove, find, mkdir, stat, sync, spawn };
constexpr int file_call_kinds = 11;

// Device error code for a failed call, or -1 when the errno is an ordinary
// error that goes back to the caller without asking the handler.
int device_error_code(FileCall call, int err);

// How a file is opened.
enum class OpenMode { read, read_write, create };

// One directory entry found by find-first / find-next, in DOS form.
struct FoundFile {
    std::string dos_name;   // upper case, at most 8 + "." + 3
    std::string host_path;  // the host file it stands for
    bool directory = false;
};

// Outcome of starting the command processor.
struct SpawnResult {
    int error = 0;   // 0 when it ran; ENOMEM or ENOENT (or another errno) when it could not start
    int status = 0;  // its exit status, when it ran
};

class Pc {
public:
    virtual ~Pc() = default;

    // ---- video ----------------------------------------------------------
    // The text buffer: cell (row, column), counted from 0, at index row * 80 + column.
    std::uint16_t* video_memory() { return video_.data(); }
    // 7 when the display is monochrome, 3 otherwise.
    virtual int video_mode() const = 0;
    // Back to the mode the program started in: the terminal backend leaves
    // curses mode; the next look at input returns to it and redraws.
    virtual void restore_video_mode() = 0;

    // ---- cursor (BIOS video services 01h, 02h, 08h, 09h) ------------------
    void set_cursor_shape(std::uint8_t start_line, std::uint8_t end_line);
    bool cursor_visible() const { return (cursor_start_ & 0x20) == 0; }
    std::uint8_t cursor_start_line() const { return cursor_start_; }
    std::uint8_t cursor_end_line() const { return cursor_end_; }
    void set_cursor_position(int row0, int col0);  // page 0, counted from 0
    int cursor_row() const { return cursor_row_; }
    int cursor_col() const { return cursor_col_; }
    std::uint16_t read_at_cursor() const;  // character in the low byte, attribute in the high
    void write_at_cursor(std::uint8_t ch, std::uint8_t attribute, int count);

    // ---- keyboard ---------------------------------------------------------
    // Looks at the input (drawing what changed first) without waiting.
    virtual bool key_waiting() = 0;
    // Waits for a key and takes it.
    virtual KeyPair read_key() = 0;
    // DOS direct console input (function 07h): an extended key gives 0, then its scan code.
    std::uint8_t dos_read_char();
    // The BIOS keyboard flag byte at 0040:0017 (Num Lock is bit 0x20).
    std::uint8_t keyboard_flags = 0;

    // Reads pending input without waiting: decodes keys into the key buffer
    // and runs the mouse handler for mouse events. Cheap when nothing is there.
    virtual void poll_input() = 0;
    // Blocks until input may be there (or a short while has passed). The
    // library's wait loops call it where the PC would spin, so nothing burns a core.
    virtual void idle() = 0;

    // ---- mouse driver (interrupt 33h) --------------------------------------
    virtual bool mouse_enable() = 0;   // function 20h: reporting on; true when a pointer device is there
    virtual bool mouse_reset() = 0;    // functions 21h / 00h: state and handler cleared; true when a driver answered
    virtual void mouse_disable() = 0;  // at exit: reporting off
    void mouse_show() { ++pointer_level_; }  // 01h
    void mouse_hide() { --pointer_level_; }  // 02h
    bool pointer_shown() const { return pointer_level_ > 0; }
    void mouse_set_position(std::uint16_t x, std::uint16_t y);  // 04h
    void mouse_install_handler(MouseHandler handler, std::uint16_t mask);  // 0Ch
    MouseState mouse_query() const { return mouse_; }                    // 03h

    // ---- speaker and clock ---------------------------------------------------
    virtual void speaker_on(std::uint16_t frequency) = 0;
    virtual void speaker_off() = 0;
    virtual std::uint32_t millis() = 0;  // since program start, monotonic
    virtual void sleep_until(std::uint32_t target_ms) = 0;

    // ---- ending -----------------------------------------------------------
    // Restores the terminal (curses mode left, mouse reporting off) and ends the process.
    [[noreturn]] virtual void terminate(int status) = 0;

    // ---- DOS file services ------------------------------------------------
    // Each returns -1 with errno set on failure. Device-level failures go to
    // the critical-error handler first (Retry repeats the call, Fail returns
    // the failure, Quit ends the program with status 3).
    int dos_open(const std::string& path, OpenMode mode);
    long dos_read(int handle, void* buffer, std::size_t count);
    long dos_write(int handle, const void* buffer, std::size_t count);  // a short write fails as ENOSPC
    long dos_seek(int handle, long offset);  // from the start of the file
    int dos_sync(int handle);                // flush to the disk
    int dos_close(int handle);
    int dos_delete(const std::string& path);
    int dos_mkdir(const std::string& path);
    bool dos_exists(const std::string& path);  // a file or directory
    // Find-first / find-next over `pattern` ("*.db", "setup.dbt") in `directory`:
    // DOS names only, sorted by name; empty when nothing matches.
    std::vector<FoundFile> dos_find(const std::string& directory, const std::string& pattern);
    std::string current_directory();
    // "setup.dbt" along the current directory, then each PATH directory:
    // the host path of the first match (an exact-case match wins in a
    // directory), or empty.
    std::string search_path(const std::string& name);
    // Starts the command processor and waits for it; curses mode is left
    // around it by the caller (restore_video_mode).
    SpawnResult run_shell();

    // The system date: the host date plus an offset of this program's own.
    struct Date {
        int year = 0, month = 0, day = 0, weekday = 0;  // weekday 0 Sunday
    };
    Date get_date();
    bool set_date(int year, int month, int day);  // false: not a valid date

    void set_critical_handler(CriticalHandler handler) { critical_ = handler; }
    CriticalHandler critical_handler() const { return critical_; }

protected:
    // A fault to inject into this call, as an errno, or 0 for none.
    virtual int injected_fault(FileCall) { return 0; }
    // Bytes went to a terminal through the file services (a printer mapped
    // to one): the terminal backend repaints when it was its own.
    virtual void wrote_to_terminal(int) {}
    // Runs the mouse handler for an event, as the driver would.
    void mouse_event(MouseState state, std::uint16_t event_bits);

    std::vector<std::uint16_t> video_ = std::vector<std::uint16_t>(video_memory_cells, 0);
    MouseState mouse_;

private:
    // Runs `call` through fault injection and the critical-error handler.
    template <typename F>
    long guarded(FileCall kind, F call);

    std::uint8_t cursor_start_ = 6, cursor_end_ = 7;
    int cursor_row_ = 0, cursor_col_ = 0;
    int pointer_level_ = 0;
    int pending_scan_ = -1;
    MouseHandler mouse_handler_ = nullptr;
    std::uint16_t mouse_mask_ = 0;
    CriticalHandler critical_ = nullptr;
    long date_offset_days_ = 0;
};

// The machine the program runs on; set once by main() or by a test.
Pc& pc();
void set_pc(Pc* machine);

}  // namespace platform
