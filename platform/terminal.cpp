// The terminal backend. The text buffer is drawn through ncurses whenever
// the program looks at the input or sleeps, and only the cells that changed
// since the last look are handed to curses. Input is read from the terminal
// by the backend and decoded by decode_input(), on a Linux console with the
// rows of its keymap read at start; waits block in poll() on the
// terminal and on a self-pipe that signal handlers write to. The signal
// handlers restore the terminal with prepared bytes and tcsetattr(), both
// safe in a handler, so every way out leaves the terminal as it was found.
// Besides the alternate screen and mouse reporting, the program sets two
// input modes and gives them back the same way: keypad transmit (terminfo
// smkx/rmkx) and, on xterm-like terminals, Alt sent as an Esc prefix (private
// mode 1036, saved first and restored with xterm's save/restore of private
// modes). Inside GNU screen, which answers the secondary device attributes
// request with its own type, the Alt mode goes to the terminal outside
// through screen's pass-through string, and the mouse stays off where screen
// would hold a lone Esc back (see holds_lone_esc_with_mouse).
// The terminal is shared with whatever else writes to it: on every return
// (start, after the shell, after a stop) the size and the console keymap are
// read afresh and the character set is put back to ASCII before drawing; a
// hidden cursor waits at the top left between frames; Ctrl-L (which no
// screen uses) draws everything again, and so does output of the program's
// own that went to its terminal (a printer mapped to it).
#define NCURSES_WIDECHAR 1
#include "platform/terminal.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#if __has_include(<ncursesw/curses.h>)
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#else
#include <curses.h>
#include <term.h>
#endif
#undef cursor_visible  // a terminfo name in term.h, a member of Pc here

#include "platform/frame.h"
#include "platform/glyphs.h"
#include "platform/input.h"

namespace platform {

namespace {

constexpr char mouse_on_bytes[] = "\x1B[?1003h\x1B[?1006h";
constexpr char mouse_off_bytes[] = "\x1B[?1006l\x1B[?1003l\x1B[?1000l";
constexpr char alt_escape_on[] = "\x1B[?1036s\x1B[?1036h";  // save metaSendsEscape, then set it
constexpr char alt_escape_off[] = "\x1B[?1036r";
constexpr char identity_request[] = "\x1B[>c";
// The same, passed through GNU screen to the terminal it runs in (ESC P ... ESC \).
constexpr char screen_alt_escape_on[] = "\x1BP\x1B[?1036s\x1B[?1036h\x1B\\";
constexpr char screen_alt_escape_off[] = "\x1BP\x1B[?1036r\x1B\\";
constexpr char small_notice[] = "Please make this terminal at least 80 x 25.";
constexpr unsigned char redraw_key = 0x0C;  // Ctrl-L

// What the signal handlers need, prepared before they are installed.
int tty_in = -1;
int tty_out = -1;
int wake_pipe[2] = {-1, -1};
termios shell_modes;
char leave_bytes[256];
std::size_t leave_length = 0;
// The input modes: keypad transmit and, on xterm-like terminals, Alt as Esc.
char modes_on[64], modes_off[64];
std::size_t modes_on_length = 0, modes_off_length = 0;
// ASCII into G0 and G0 in use, then the terminal's own enacs: a shell or a
// stray write may have left line drawing selected, which sgr0 does not undo.
std::string charset_reset;
volatile std::sig_atomic_t program_mode = 0;  // alternate screen, raw input
volatile std::sig_atomic_t mouse_reporting = 0;
volatile std::sig_atomic_t inside_gnu_screen = 0;
volatile std::sig_atomic_t repaint_wanted = 0;
volatile std::sig_atomic_t resize_seen = 0;

void write_all(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

void wake_up() {
    char c = 0;
    [[maybe_unused]] ssize_t n = ::write(wake_pipe[1], &c, 1);
}

// Mouse reporting and the input modes back as the shell had them; safe in a signal handler.
void input_modes_off() {
    if (mouse_reporting) write_all(tty_out, mouse_off_bytes, sizeof mouse_off_bytes - 1);
    write_all(tty_out, modes_off, modes_off_length);
    if (inside_gnu_screen) write_all(tty_out, screen_alt_escape_off, sizeof screen_alt_escape_off - 1);
}

// Back to the shell's terminal; safe in a signal handler.
void leave_program_mode() {
    if (!program_mode) return;
    write_all(tty_out, leave_bytes, 1);  // CAN first: ends an escape sequence the signal cut off
    input_modes_off();
    write_all(tty_out, leave_bytes + 1, leave_length - 1);
    ::tcsetattr(tty_in, TCSADRAIN, &shell_modes);
}

void on_ending_signal(int sig) {
    leave_program_mode();
    std::signal(sig, SIG_DFL);
    std::raise(sig);  // delivered when the handler returns
}

void set_handler(int sig, void (*handler)(int)) {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(sig, &sa, nullptr);
}

void on_stop_signal(int) {
    int saved = errno;
    leave_program_mode();
    std::signal(SIGTSTP, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(SIGTSTP);
    // Continued: the program's next look at the input brings the screen back.
    set_handler(SIGTSTP, on_stop_signal);
    repaint_wanted = 1;
    wake_up();
    errno = saved;
}

void on_continue_signal(int) {
    int saved = errno;
    repaint_wanted = 1;
    wake_up();
    errno = saved;
}

void on_resize_signal(int) {
    int saved = errno;
    resize_seen = 1;
    wake_up();
    errno = saved;
}

constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS,
                                  SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP, SIGXCPU};

// Appends `bytes` to one of the prepared buffers, unless it has no room.
template <std::size_t N>
void append(char (&buffer)[N], std::size_t& length, const std::string& bytes) {
    if (length + bytes.size() >= N) return;
    std::memcpy(buffer + length, bytes.data(), bytes.size());
    length += bytes.size();
}

// Adds a terminfo string to the bytes a signal handler writes.
void append_cap(const char* name) { append(leave_bytes, leave_length, terminfo_string(name)); }

bool has_cap(const char* name) {
    char* s = ::tigetstr(const_cast<char*>(name));
    return s != nullptr && s != reinterpret_cast<char*>(-1);
}

class TerminalPc;
TerminalPc* running = nullptr;
std::optional<ConsoleKeys> console_keys_read;

class TerminalPc final : public Pc {
public:
    TerminalPc(SCREEN* screen, TermFamily family, bool utf8, ColourMode mode, bool mouse_available)
        : screen_(screen), family_(family), utf8_(utf8), mode_(mode), mouse_available_(mouse_available),
          esc_delay_(esc_delay_from(std::getenv("ESCDELAY"))), start_(std::chrono::steady_clock::now()),
          writer_(terminfo_caps(), mode, utf8) {
        // The frame writer sends every colour itself; curses clears in the
        // terminal's own colours, and its one pair stands for "colours set".
        if (mode_ != ColourMode::mono) {
            ::start_color();
            ::use_default_colors();
            ::init_pair(1, COLOR_WHITE, COLOR_BLACK);
        }
        shadow_.fill(0);
    }

    ~TerminalPc() override {
        restore();
        for (int sig : ending_signals) std::signal(sig, SIG_DFL);
        for (int sig : {SIGTSTP, SIGCONT, SIGWINCH}) std::signal(sig, SIG_DFL);
        ::delscreen(screen_);
        running = nullptr;
    }

    int video_mode() const override { return mode_ == ColourMode::mono ? 7 : 3; }
    void restore_video_mode() override { restore(); }

    bool key_waiting() override {
        draw();
        pump(0);
        return !keys_.empty();
    }

    KeyPair read_key() override {
        draw();
        pump(0);
        while (keys_.empty()) block();
        KeyPair k = keys_.front();
        keys_.pop_front();
        return k;
    }

    void poll_input() override {
        draw();
        pump(0);
    }

    void idle() override {
        draw();
        if (keys_.empty()) block();
    }

    bool mouse_enable() override {
        if (!mouse_available_ || mouse_refused_) return mouse_available_;
        mouse_reporting = 1;
        if (active_) write_all(tty_out, mouse_on_bytes, sizeof mouse_on_bytes - 1);
        return true;
    }

    bool mouse_reset() override {
        mouse_ = {};
        mouse_install_handler(nullptr, 0);
        return mouse_available_;
    }

    void mouse_disable() override {
        if (mouse_reporting && active_) write_all(tty_out, mouse_off_bytes, sizeof mouse_off_bytes - 1);
        mouse_reporting = 0;
    }

    void speaker_on(std::uint16_t frequency) override {
        if (frequency == 0) return;
        draw();
        if (active_) ::beep();
        else write_all(tty_out, "\a", 1);
    }
    void speaker_off() override {}

    std::uint32_t millis() override {
        auto d = std::chrono::steady_clock::now() - start_;
        return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
    }

    void sleep_until(std::uint32_t target_ms) override {
        for (;;) {
            draw();
            auto left = static_cast<std::int32_t>(target_ms - millis());
            if (left <= 0) return;
            pollfd fd{wake_pipe[0], POLLIN, 0};
            if (::poll(&fd, 1, left) > 0) drain_wake_pipe();
        }
    }

    [[noreturn]] void terminate(int status) override {
        restore();
        std::fflush(stdout);
        std::exit(status);
    }

    // Leaves curses mode, mouse reporting and the input modes; the next look at input comes back.
    void restore() {
        if (!active_) return;
        await_identity();
        input_modes_off();
        ::endwin();
        active_ = false;
        program_mode = 0;
    }

    // Asks the terminal who it is; the answer comes with the input.
    void request_identity() {
        write_all(tty_out, identity_request, sizeof identity_request - 1);
        identity_pending_ = true;
    }

private:
    // Back into curses mode after restore_video_mode() or a suspension.
    void enter() {
        ::reset_prog_mode();
        active_ = true;
        program_mode = 1;
        write_all(tty_out, modes_on, modes_on_length);
        if (inside_gnu_screen) write_all(tty_out, screen_alt_escape_on, sizeof screen_alt_escape_on - 1);
        if (mouse_reporting) write_all(tty_out, mouse_on_bytes, sizeof mouse_on_bytes - 1);
        came_back();
    }

    // Whatever ran meanwhile may have changed the terminal's size, its
    // character set and the console's keymap (loadkeys), and did not tell us.
    void came_back() {
        write_all(tty_out, charset_reset.data(), charset_reset.size());
        take_resize();
        if (auto keymap = read_console_keymap(tty_in)) console_keys_read = console_keys(*keymap);
        small_ = false;
        cursor_mode_ = -1;
    }

    // Ctrl-L, or output of the program's own on its terminal: everything drawn
    // again on a terminal put back to plain attributes and ASCII.
    void redraw() {
        redraw_wanted_ = false;
        const std::string sgr0 = terminfo_string("sgr0");
        write_all(tty_out, sgr0.data(), sgr0.size());
        write_all(tty_out, charset_reset.data(), charset_reset.size());
        if (mouse_reporting) write_all(tty_out, mouse_on_bytes, sizeof mouse_on_bytes - 1);
        full_ = true;
        small_ = false;
        cursor_mode_ = -1;
    }

    // Ours is the same device, or the controlling terminal that /dev/tty names.
    void wrote_to_terminal(int handle) override {
        struct stat written {}, own {};
        const bool same_device =
            ::fstat(handle, &written) == 0 && ::fstat(tty_out, &own) == 0 && written.st_rdev == own.st_rdev;
        const pid_t session = ::tcgetsid(handle);
        if (same_device || (session != -1 && session == ::tcgetsid(tty_out))) redraw_wanted_ = true;
    }

    void take_resize() {
        resize_seen = 0;
        winsize ws{};
        if (::ioctl(tty_out, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
            ::resizeterm(ws.ws_row, ws.ws_col);
        full_ = true;
    }

    void set_cursor_mode(int want) {
        if (want == cursor_mode_) return;
        if (cursor_mode_ < 0) ::curs_set(want == 0 ? 1 : 0);  // curses may think it is already so
        ::curs_set(want);
        cursor_mode_ = want;
    }

    // Curses clears the whole terminal, and comes back after endwin; what it
    // last drew is not what the terminal shows, so it starts from a clear.
    void curses_clear() {
        ::clearok(curscr, TRUE);
        refresh();
        writer_.cleared();
        curses_told_ = false;
    }

    // Curses resets the terminal's attributes when it ends (endwin), but only
    // when it knows they are set: it is told so, without a byte sent.
    void tell_curses_attributes_set() {
        if (curses_told_ || !writer_.attributes_set()) return;
        ::vid_puts(A_BOLD, static_cast<NCURSES_PAIRS_T>(mode_ == ColourMode::mono ? 0 : 1), nullptr,
                   [](int c) { return c; });
        curses_told_ = true;
    }

    // Shows what changed in the text buffer since the last look.
    void draw() {
        if (repaint_wanted) {
            repaint_wanted = 0;
            if (active_) {
                ::endwin();  // the terminal was given back while stopped; start again
                active_ = false;
                program_mode = 0;
            }
        }
        if (!active_) enter();
        if (resize_seen) take_resize();
        if (redraw_wanted_) redraw();
        int rows, cols;
        getmaxyx(stdscr, rows, cols);
        if (rows < screen_rows || cols < screen_cols) {
            if (!small_) {
                erase();
                mvaddstr(0, 0, small_notice);
                set_cursor_mode(0);
                curses_clear();
                small_ = true;
            }
            return;
        }
        if (small_) {
            small_ = false;
            full_ = true;
        }
        if (full_) {
            erase();
            curses_clear();
            writer_.set_size(rows, cols);
        }
        const bool on_screen = cursor_row() >= 0 && cursor_row() < screen_rows && cursor_col() >= 0 &&
                               cursor_col() < screen_cols;
        const int want = cursor_visible() && on_screen ? (cursor_start_line() <= 2 ? 2 : 1) : 0;
        if (want == 0) set_cursor_mode(0);
        std::string out = writer_.update(video_.data(), shadow_.data(), full_);
        full_ = false;
        if (want != 0) out += writer_.move_to(cursor_row(), cursor_col());
        else if (!out.empty()) out += writer_.park();
        write_all(tty_out, out.data(), out.size());
        if (want != 0) set_cursor_mode(want);
        tell_curses_attributes_set();
    }

    void drain_wake_pipe() {
        char buf[64];
        while (::read(wake_pipe[0], buf, sizeof buf) > 0) {
        }
    }

    [[noreturn]] void terminal_lost() { terminate(1); }

    // Reads what the terminal sent, waiting up to `timeout_ms` (-1: until something happens).
    void pump(int timeout_ms) {
        pollfd fds[2] = {{tty_in, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
        int n = ::poll(fds, 2, timeout_ms);
        if (n > 0) {
            if (fds[1].revents & POLLIN) drain_wake_pipe();
            if (fds[0].revents & POLLIN) {
                char buf[4096];
                ssize_t got = ::read(tty_in, buf, sizeof buf);
                if (got > 0) {
                    pending_.append(buf, static_cast<std::size_t>(got));
                    last_input_ = millis();
                } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                    terminal_lost();
                }
            } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
                terminal_lost();
            }
        }
        // The size first: keys that come with a shrink meet the notice.
        if (repaint_wanted || resize_seen) draw();
        decode();
        if (redraw_wanted_) draw();
    }

    // Waits for input, or for the end of the Esc wait when half a sequence is in.
    void block() {
        int timeout = -1;
        if (!pending_.empty()) timeout = std::max(esc_wait_, 1);
        pump(timeout);
    }

    void decode() {
        if (pending_.empty()) return;
        const int since = static_cast<int>(millis() - last_input_);
        Decoded d = decode_input(pending_, since, esc_delay_, family_, utf8_,
                                 console_keys_read ? &console_keys_read->rows : nullptr);
        pending_.erase(0, d.consumed);
        esc_wait_ = d.wait_ms;
        for (const InputEvent& e : d.events) {
            if (e.is_identity) {
                take_identity(e.identity);
            } else if (!e.is_mouse) {
                if (e.key.ch == redraw_key) redraw_wanted_ = true;
                else if (!small_ || leaves(e.key)) keys_.push_back(e.key);
            } else if (mouse_reporting && !small_) {
                std::uint16_t bits = 0;
                MouseState s = apply_mouse(mouse_, e.mouse, bits);
                mouse_event(s, bits);
            }
        }
    }

    // While the size notice hides the screens, only the keys that leave act:
    // Ctrl-C, Esc and ALT-X. Anything else would change what no one sees.
    static bool leaves(KeyPair k) {
        return (k.ch == 3 || k.ch == 27) || (k.ch == 0 && k.scan == 0x2D);
    }

    // The terminal said who it is. GNU screen does not pass the Alt mode on
    // to the terminal it runs in, and before 5.0 it holds a lone Esc back
    // for as long as mouse reporting is on.
    void take_identity(TerminalIdentity id) {
        identity_pending_ = false;
        if (id.type != gnu_screen_type) return;
        if (active_ && !inside_gnu_screen) write_all(tty_out, screen_alt_escape_on, sizeof screen_alt_escape_on - 1);
        inside_gnu_screen = 1;
        if (!holds_lone_esc_with_mouse(id)) return;
        mouse_refused_ = true;
        if (mouse_reporting && active_) write_all(tty_out, mouse_off_bytes, sizeof mouse_off_bytes - 1);
        mouse_reporting = 0;
    }

    // An answer still to come would land in the shell: wait a little for it.
    void await_identity() {
        const std::uint32_t give_up = millis() + 200;
        while (identity_pending_) {
            const auto left = static_cast<std::int32_t>(give_up - millis());
            pollfd fd{tty_in, POLLIN, 0};
            if (left <= 0 || ::poll(&fd, 1, left) <= 0 || !(fd.revents & POLLIN)) break;
            char buf[256];
            ssize_t got = ::read(tty_in, buf, sizeof buf);
            if (got <= 0) break;
            pending_.append(buf, static_cast<std::size_t>(got));
            last_input_ = millis();
            decode();
        }
        identity_pending_ = false;
    }

    SCREEN* screen_;
    TermFamily family_;
    bool utf8_;
    ColourMode mode_;
    bool mouse_available_;
    int esc_delay_;
    std::chrono::steady_clock::time_point start_;
    std::array<std::uint16_t, screen_cells> shadow_;
    bool active_ = true;
    bool full_ = true;
    bool small_ = false;
    int cursor_mode_ = -1;
    FrameWriter writer_;
    bool curses_told_ = false;
    std::string pending_;
    std::uint32_t last_input_ = 0;
    int esc_wait_ = -1;
    std::deque<KeyPair> keys_;
    bool identity_pending_ = false;
    bool mouse_refused_ = false;
    bool redraw_wanted_ = false;
};

void restore_at_exit() {
    if (running) running->restore();
}

}  // namespace

const ConsoleKeys* console_keymap_keys() { return console_keys_read ? &*console_keys_read : nullptr; }

std::unique_ptr<Pc> start_terminal(std::string& error) {
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
        error = "standard input and output must be a terminal";
        return nullptr;
    }
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0') {
        error = "TERM is not set, so the terminal type is unknown";
        return nullptr;
    }
    std::setlocale(LC_CTYPE, "");
    const bool utf8 = std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0;

    // Look the terminal up first, so an unknown one gives a message, not curses' exit.
    int status = 0;
    if (::setupterm(term, STDOUT_FILENO, &status) != OK) {
        error = std::string("unknown terminal type \"") + term + "\" (TERM)";
        return nullptr;
    }
    const bool addressable = has_cap("cup");
    ::del_curterm(cur_term);
    if (!addressable) {
        error = std::string("the terminal type \"") + term + "\" cannot place the cursor";
        return nullptr;
    }

    tty_in = STDIN_FILENO;
    tty_out = STDOUT_FILENO;
    console_keys_read.reset();
    if (auto keymap = read_console_keymap(tty_in)) console_keys_read = console_keys(*keymap);
    if (::tcgetattr(tty_in, &shell_modes) != 0) {
        error = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
        return nullptr;
    }
    if (wake_pipe[0] < 0 && ::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return nullptr;
    }
    std::fflush(stdout);
    SCREEN* screen = ::newterm(term, stdout, stdin);
    if (screen == nullptr) {
        error = std::string("cannot start the terminal \"") + term + "\"";
        return nullptr;
    }
    ::set_term(screen);
    ::noecho();
    ::raw();
    ::nonl();
    ::intrflush(stdscr, FALSE);

    // Raw input: every byte as it comes, Ctrl-C and Ctrl-S included.
    termios modes = shell_modes;
    modes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ECHONL | ISIG | IEXTEN));
    modes.c_iflag &= static_cast<tcflag_t>(~(IXON | IXOFF | ICRNL | INLCR | IGNCR | BRKINT | ISTRIP | PARMRK));
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    ::tcsetattr(tty_in, TCSADRAIN, &modes);
    ::def_prog_mode();

    leave_length = 0;
    leave_bytes[leave_length++] = '\x18';  // CAN
    append_cap("sgr0");
    append_cap("cnorm");
    append_cap("rmcup");

    const char* no_color = std::getenv("NO_COLOR");
    const ColourMode mode = colour_mode(::tigetnum(const_cast<char*>("colors")),
                                        ::tigetnum(const_cast<char*>("pairs")), no_color);
    const TermFamily family = term_family(term);
    modes_on_length = modes_off_length = 0;
    inside_gnu_screen = 0;
    append(modes_on, modes_on_length, terminfo_string("smkx"));
    if (family == TermFamily::xterm) {
        append(modes_on, modes_on_length, alt_escape_on);
        append(modes_off, modes_off_length, alt_escape_off);
    }
    append(modes_off, modes_off_length, terminfo_string("rmkx"));
    write_all(tty_out, modes_on, modes_on_length);
    // Only a terminal that speaks CSI knows ISO 2022 designations; another would print them.
    charset_reset.clear();
    if (terminfo_string("cup").rfind("\x1B[", 0) == 0) charset_reset = "\x1B(B" + terminfo_string("enacs") + "\x0F";
    write_all(tty_out, charset_reset.data(), charset_reset.size());
    const bool mouse = has_cap("kmous") && family != TermFamily::linux_console;

    auto machine = std::make_unique<TerminalPc>(screen, family, utf8, mode, mouse);
    running = machine.get();
    // Only GNU screen needs to be known by its answer; it runs with TERM=screen... or sets STY.
    const char* sty = std::getenv("STY");
    if (std::strncmp(term, "screen", 6) == 0 || (sty != nullptr && *sty != '\0')) machine->request_identity();
    static bool at_exit_set = false;
    if (!at_exit_set) {
        std::atexit(restore_at_exit);
        at_exit_set = true;
    }
    program_mode = 1;
    for (int sig : ending_signals) set_handler(sig, on_ending_signal);
    set_handler(SIGTSTP, on_stop_signal);
    set_handler(SIGCONT, on_continue_signal);
    set_handler(SIGWINCH, on_resize_signal);
    return machine;
}

}  // namespace platform
