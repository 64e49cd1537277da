// The parts of the emulated PC that both backends share: cursor services on
// the text buffer, the DOS-style key read, the mouse driver's state and event
// dispatch, and the DOS file services on host files, with the critical-error
// hook in front of every device-level failure.
#include "platform/pc.h"
#include "platform/dospath.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

// Holds the parts of the emulated PC that the backends share, behind one global machine pointer.
// The cursor calls read and write cells of the video buffer, folding the offset into its size.
// dos_read_char hands out an extended key in two calls, and mouse_event stores the driver state
// before it calls the installed handler. Every file service runs its host call through guarded,
// which turns a device-level errno into a code for the critical_ hook and then retries, fails or
// ends the program as the hook answers. The date is kept as a day offset from the host's local
// date.
extern char** environ;

namespace platform {

namespace {
// pc() dereferences this with no check, so set_pc must be given a machine before the first pc()
// call.
Pc* current = nullptr;

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The DOS form of a host name, or empty when it has none.
std::string dos_form(const std::string& name) {
    static const std::string extra = "!#$%&'()-@^_`{}~";
    if (name.empty() || name == "." || name == "..") return {};
    auto dot = name.find('.');
    std::string base = name.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return {};
    if (ext.find('.') != std::string::npos) return {};
    if (dot != std::string::npos && ext.empty()) return {};
    for (char c : base + ext) {
        unsigned char u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && extra.find(c) == std::string::npos) return {};
    }
    return upper(name);
}

// DOS wildcard match of one name part ('*' takes the rest, '?' one character).
bool match_part(const std::string& pattern, const std::string& part) {
    // Compares position by position. A '*' accepts whatever is left, even nothing; without one the
    // lengths must agree, so "RE?D" matches "READ" but "RE" does not, since the loop ends at 2,
    // not 4.
    std::size_t i = 0;
    for (; i < pattern.size(); ++i) {
        if (pattern[i] == '*') return true;
        if (i >= part.size()) return false;
        if (pattern[i] != '?' && pattern[i] != part[i]) return false;
    }
    return i == part.size();
}

// Only the pattern is uppercased, because dos_form already returns uppercase names. A pattern with
// no dot has an empty extension part, so "*" matches "README" but not "README.TXT", while "*.*"
// matches both.
bool dos_match(const std::string& pattern, const std::string& dos_name) {
    auto split = [](const std::string& s) {
        auto dot = s.find('.');
        if (dot == std::string::npos) return std::pair<std::string, std::string>{s, ""};
        return std::pair<std::string, std::string>{s.substr(0, dot), s.substr(dot + 1)};
    };
    auto [pb, pe] = split(upper(pattern));
    auto [nb, ne] = split(dos_name);
    return match_part(pb, nb) && match_part(pe, ne);
}

// An empty dir yields the bare name, and a dir ending in '/' gets no second slash.
std::string join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// The host entry of `name` in `dir`, joined to it, or empty.
std::string find_in_dir(const std::string& dir, const std::string& name) {
    // An empty result from find_entry is passed on as is, so callers test for empty to mean not
    // found.
    std::string entry = find_entry(dir, name);
    return entry.empty() ? entry : join(dir, entry);
}

// Counts days from 1970-01-01 in the Gregorian calendar, with years starting in March so the leap
// day falls last. For 1970-01-01: y=1969, era=4, yoe=369, doy=306, doe=135080, and
// 4*146097+135080-719468 = 0.
long days_from_civil(long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

// The inverse of days_from_civil: day 0 gives 1970-01-01, and the month and year are moved back
// from the March-based count.
void civil_from_days(long z, int& y, int& m, int& d) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// Today's date in local time, as a day count, which get_date and set_date add their offset to.
long host_today() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    return days_from_civil(tm.tm_year + 1900, static_cast<unsigned>(tm.tm_mon + 1),
                           static_cast<unsigned>(tm.tm_mday));
}
}  // namespace

Pc& pc() { return *current; }
void set_pc(Pc* machine) { current = machine; }

// Returns -1 for errors that are not device failures (a missing file, for instance), and guarded
// returns those at once without asking the hook. EIO gives 11 on read, 10 on write, sync or close,
// and 12 otherwise. Full-disk errors give 10 only for those writing calls.
int device_error_code(FileCall call, int err) {
    const bool writing = call == FileCall::write || call == FileCall::sync || call == FileCall::close;
    switch (err) {
    case EROFS: return 0;
    case ENXIO: case ENODEV: return 1;
    case ENOMEDIUM: case EBUSY: case EAGAIN: return 2;
    case EIO: return call == FileCall::read ? 11 : writing ? 10 : 12;
    case ENOSPC: case EDQUOT: case EFBIG: return writing ? 10 : 12;
    default: return -1;
    }
}

// ---- cursor ----------------------------------------------------------------

void Pc::set_cursor_shape(std::uint8_t start_line, std::uint8_t end_line) {
    cursor_start_ = start_line;
    cursor_end_ = end_line;
}

void Pc::set_cursor_position(int row0, int col0) {
    cursor_row_ = row0;
    cursor_col_ = col0;
}

std::uint16_t Pc::read_at_cursor() const {
    // The offset is taken modulo video_memory_cells, so a position past the end of the buffer
    // wraps to its start.
    std::size_t i = static_cast<std::size_t>(cursor_row_ * screen_cols + cursor_col_) % video_memory_cells;
    return video_[i];
}

void Pc::write_at_cursor(std::uint8_t ch, std::uint8_t attribute, int count) {
    for (int k = 0; k < count; ++k) {
        // The cells run on along the row and into the following rows. The attribute goes in the
        // high byte and the character in the low one. A count of 0 or less writes nothing.
        std::size_t i = static_cast<std::size_t>(cursor_row_ * screen_cols + cursor_col_ + k) % video_memory_cells;
        video_[i] = static_cast<std::uint16_t>(attribute << 8 | ch);
    }
}

// ---- keyboard and mouse ----------------------------------------------------------

std::uint8_t Pc::dos_read_char() {
    // An extended key (ch 0) is returned as 0 first and its scan code on the next call. A
    // pending_scan_ of -1 means nothing is held back.
    if (pending_scan_ >= 0) {
        std::uint8_t scan = static_cast<std::uint8_t>(pending_scan_);
        pending_scan_ = -1;
        return scan;
    }
    KeyPair k = read_key();
    if (k.ch == 0) pending_scan_ = k.scan;
    return k.ch;
}

void Pc::mouse_set_position(std::uint16_t x, std::uint16_t y) {
    mouse_.x = x;
    mouse_.y = y;
}

void Pc::mouse_install_handler(MouseHandler handler, std::uint16_t mask) {
    mouse_handler_ = handler;
    mouse_mask_ = mask;
}

void Pc::mouse_event(MouseState state, std::uint16_t event_bits) {
    mouse_ = state;
    // The state is stored before the handler runs, so the handler reads the new position and
    // buttons. A mask of 0 means the handler is never called.
    if (mouse_handler_ && (event_bits & mouse_mask_)) mouse_handler_();
}

// ---- DOS file services -------------------------------------------------------------

template <typename F>
long Pc::guarded(FileCall kind, F call) {
    // A nonzero injected_fault stands in for a failure with that errno, and the call is not made.
    // Each retry consults injected_fault again. errno is set back before returning, since the hook
    // may have changed it.
    for (;;) {
        long result = -1;
        int err = injected_fault(kind);
        if (err == 0) {
            errno = 0;
            result = call();
            if (result >= 0) return result;
            err = errno;
        }
        int code = device_error_code(kind, err);
        if (code < 0 || critical_ == nullptr) {
            errno = err;
            return -1;
        }
        switch (critical_(code)) {
        case CriticalAnswer::retry: continue;
        case CriticalAnswer::fail: errno = err; return -1;
        case CriticalAnswer::quit: terminate(3);
        }
    }
}

int Pc::dos_open(const std::string& path, OpenMode mode) {
    // Only the create mode truncates, and 0644 applies only when a file is created. O_CLOEXEC
    // keeps these handles out of the shell that run_shell starts.
    int flags = mode == OpenMode::read ? O_RDONLY
              : mode == OpenMode::read_write ? O_RDWR
                                             : O_RDWR | O_CREAT | O_TRUNC;
    return static_cast<int>(guarded(FileCall::open, [&] {
        return static_cast<long>(::open(path.c_str(), flags | O_CLOEXEC, 0644));
    }));
}

long Pc::dos_read(int handle, void* buffer, std::size_t count) {
    return guarded(FileCall::read, [&] { return static_cast<long>(::read(handle, buffer, count)); });
}

long Pc::dos_write(int handle, const void* buffer, std::size_t count) {
    // On a pipe or terminal lseek returns -1, so a retry cannot rewind and writes the whole buffer
    // again from where output now stands.
    const off_t start = ::lseek(handle, 0, SEEK_CUR);
    if (::isatty(handle)) wrote_to_terminal(handle);  // even a part written shows
    return guarded(FileCall::write, [&]() -> long {
        // A retry writes the whole buffer again from the same place.
        if (start >= 0) ::lseek(handle, start, SEEK_SET);
        std::size_t done = 0;
        while (done < count) {
            ssize_t n = ::write(handle, static_cast<const char*>(buffer) + done, count - done);
            if (n < 0) return -1;
            // A write of 0 bytes counts as a full disk, so the hook gets the writing code 10 and
            // not -1.
            if (n == 0) {
                errno = ENOSPC;
                return -1;
            }
            done += static_cast<std::size_t>(n);
        }
        return static_cast<long>(done);
    });
}

long Pc::dos_seek(int handle, long offset) {
    return guarded(FileCall::seek, [&] { return static_cast<long>(::lseek(handle, offset, SEEK_SET)); });
}

int Pc::dos_sync(int handle) {
    return static_cast<int>(guarded(FileCall::sync, [&] { return static_cast<long>(::fsync(handle)); }));
}

int Pc::dos_close(int handle) {
    // close() releases the handle even when it reports an error, so it is never repeated.
    // An injected failure releases the handle too, as a real failed close does.
    int err = injected_fault(FileCall::close);
    int rc = ::close(handle);
    if (err == 0 && rc == 0) return 0;
    if (err == 0) err = errno;
    int code = device_error_code(FileCall::close, err);
    // Only a quit answer changes the outcome: retry and fail both return -1, because the handle is
    // already gone.
    if (code >= 0 && critical_ && critical_(code) == CriticalAnswer::quit) terminate(3);
    errno = err;
    return -1;
}

int Pc::dos_delete(const std::string& path) {
    return static_cast<int>(guarded(FileCall::remove, [&] { return static_cast<long>(::unlink(path.c_str())); }));
}

int Pc::dos_mkdir(const std::string& path) {
    return static_cast<int>(guarded(FileCall::mkdir, [&] { return static_cast<long>(::mkdir(path.c_str(), 0755)); }));
}

bool Pc::dos_exists(const std::string& path) {
    struct stat st;
    // Any failure gives false. A missing file (ENOENT) maps to -1 in device_error_code, so it
    // reaches the hook only through an injected device error.
    return guarded(FileCall::stat, [&] { return static_cast<long>(::stat(path.c_str(), &st)); }) == 0;
}

std::vector<FoundFile> Pc::dos_find(const std::string& directory, const std::string& pattern) {
    std::vector<FoundFile> found;
    const std::string dir = directory.empty() ? "." : directory;
    DIR* d = nullptr;
    // The lambda stores the stream in d, so d is non-null past this line.
    if (guarded(FileCall::find, [&] { d = ::opendir(dir.c_str()); return d ? 0L : -1L; }) < 0) return found;
    while (dirent* e = ::readdir(d)) {
        std::string name = dos_form(e->d_name);
        if (name.empty() || !dos_match(pattern, name)) continue;
        FoundFile f;
        f.dos_name = name;
        // host_path keeps the directory as given (a bare name when it was empty), while stat needs
        // the "." form to find the entry.
        f.host_path = join(directory, e->d_name);
        struct stat st;
        f.directory = ::stat(join(dir, e->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        found.push_back(f);
    }
    ::closedir(d);
    // The result is sorted by DOS name, not in readdir order.
    std::sort(found.begin(), found.end(),
              [](const FoundFile& a, const FoundFile& b) { return a.dos_name < b.dos_name; });
    return found;
}

std::string Pc::current_directory() {
    char buf[4096];
    if (::getcwd(buf, sizeof buf) == nullptr) return ".";
    return buf;
}

std::string Pc::search_path(const std::string& name) {
    std::string hit = find_in_dir(".", name);
    // find_in_dir(".", name) gives "./entry", and substr(2) drops the "./" before the current
    // directory is prefixed.
    if (!hit.empty()) return join(current_directory(), hit.substr(2));
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "";
    std::size_t start = 0;
    // The <= lets a trailing empty PATH entry be visited. Empty entries are skipped, not read as
    // the current directory, and a relative hit is made absolute.
    while (start <= rest.size()) {
        std::size_t end = rest.find(':', start);
        if (end == std::string::npos) end = rest.size();
        std::string dir = rest.substr(start, end - start);
        if (!dir.empty()) {
            hit = find_in_dir(dir, name);
            if (!hit.empty()) {
                if (hit[0] != '/') hit = join(current_directory(), hit);
                return hit;
            }
        }
        start = end + 1;
    }
    return {};
}

SpawnResult Pc::run_shell() {
    SpawnResult result;
    if (int err = injected_fault(FileCall::spawn)) {
        result.error = err;
        return result;
    }
    // A command.com found by search_path comes first, then a non-empty SHELL, then /bin/sh.
    std::string shell = search_path("command.com");
    if (shell.empty()) {
        const char* sh = std::getenv("SHELL");
        shell = sh && *sh ? sh : "/bin/sh";
    }

    // Unix shells do not read PROMPT; the shell alone gets a PS1 that says the same.
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "PS1=", 4) != 0) env_text.emplace_back(*e);
    env_text.emplace_back("PS1=Exit to Return-$PWD> ");
    std::vector<char*> envp;
    for (std::string& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {shell.data(), nullptr};

    // As system() does: Ctrl-C and Ctrl-\ typed in the shell must not end this
    // program while it waits; the shell starts with default signals and none blocked.
    struct sigaction ignore {}, old_int {}, old_quit {};
    ignore.sa_handler = SIG_IGN;
    ::sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &old_int);
    ::sigaction(SIGQUIT, &ignore, &old_quit);
    posix_spawnattr_t attr;
    ::posix_spawnattr_init(&attr);
    sigset_t defaults, none;
    ::sigemptyset(&defaults);
    for (int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE, SIGCHLD, SIGHUP, SIGTERM, SIGWINCH})
        ::sigaddset(&defaults, sig);
    ::sigemptyset(&none);
    ::posix_spawnattr_setsigdefault(&attr, &defaults);
    ::posix_spawnattr_setsigmask(&attr, &none);
    ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    // The foreground group is taken before the spawn, so it can be given back if the shell leaves
    // the terminal elsewhere.
    const pid_t foreground = ::isatty(STDIN_FILENO) ? ::tcgetpgrp(STDIN_FILENO) : -1;

    pid_t pid;
    int err = ::posix_spawn(&pid, shell.c_str(), nullptr, &attr, argv, envp.data());
    ::posix_spawnattr_destroy(&attr);
    if (err != 0) {
        result.error = err;
    } else {
        int status = 0;
        // Waits again when a signal interrupts waitpid.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // A shell ended by a signal reports status -1.
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // A job-control shell that died without handing the terminal back leaves us in the background.
        if (foreground > 0 && ::tcgetpgrp(STDIN_FILENO) != foreground) {
            // SIGTTOU is blocked because tcsetpgrp from a background group would otherwise stop
            // this process.
            sigset_t ttou, old;
            ::sigemptyset(&ttou);
            ::sigaddset(&ttou, SIGTTOU);
            ::sigprocmask(SIG_BLOCK, &ttou, &old);
            ::tcsetpgrp(STDIN_FILENO, foreground);
            ::sigprocmask(SIG_SETMASK, &old, nullptr);
        }
    }
    ::sigaction(SIGINT, &old_int, nullptr);
    ::sigaction(SIGQUIT, &old_quit, nullptr);
    return result;
}

Pc::Date Pc::get_date() {
    Date date;
    long days = host_today() + date_offset_days_;
    civil_from_days(days, date.year, date.month, date.day);
    // 0 is Sunday. Day 0 gives 11 % 7 = 4, Thursday, and day -1 gives (-1 + 11) % 7 = 3, so the
    // +11 keeps dates before 1970 in range.
    date.weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    return date;
}

bool Pc::set_date(int year, int month, int day) {
    static const int month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Years outside 1980 to 2099 are refused. Within that span the leap test allows February 29 in
    // 2000.
    if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1) return false;
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int last = month_days[month - 1] + (month == 2 && leap ? 1 : 0);
    if (day > last) return false;
    // Only the offset from the host date is kept, so the set date advances day by day with the
    // host clock.
    date_offset_days_ = days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - host_today();
    return true;
}

}  // namespace platform
