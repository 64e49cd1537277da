// The rows of terminfo key strings, over every entry of the installed
// terminfo database: each key string of each entry decodes to its key.
#define NCURSES_WIDECHAR 1
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/terminfo_keys.h"

// After the project's headers: term.h makes macros of capability names (buttons, lines).
#if __has_include(<ncursesw/curses.h>)
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#else
#include <curses.h>
#include <term.h>
#endif

using platform::TermFamily;

namespace {

// The names of every entry in the database directories ncurses reads.
std::set<std::string> entry_names() {
    std::vector<std::string> dirs = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
    if (const char* more = std::getenv("TERMINFO_DIRS")) {
        std::stringstream list(more);
        for (std::string dir; std::getline(list, dir, ':');)
            if (!dir.empty()) dirs.push_back(dir);
    }
    std::set<std::string> names;
    for (const std::string& dir : dirs) {
        DIR* top = ::opendir(dir.c_str());
        if (!top) continue;
        while (const dirent* letter = ::readdir(top)) {
            if (letter->d_name[0] == '.') continue;
            DIR* sub = ::opendir((dir + "/" + letter->d_name).c_str());
            if (!sub) continue;
            while (const dirent* entry = ::readdir(sub))
                if (entry->d_name[0] != '.') names.insert(entry->d_name);
            ::closedir(sub);
        }
        ::closedir(top);
    }
    return names;
}

std::vector<int> decoded(const std::string& bytes, TermFamily family, bool utf8,
                         const std::vector<platform::KeyRow>* rows) {
    std::vector<int> out;
    auto d = platform::decode_input(bytes, 1000, 25, family, utf8, rows);
    if (d.consumed != bytes.size()) out.push_back(-1);  // bytes left over
    for (const auto& e : d.events) {
        if (e.is_mouse || e.is_answer) out.push_back(-2);
        else out.push_back(e.key.ch != 0 ? e.key.ch : 0x200 | e.key.scan);
    }
    return out;
}

// One byte that terminfo's rows leave as the byte it is.
bool one_plain_byte(const std::string& s) {
    const unsigned char b = static_cast<unsigned char>(s[0]);
    return s.size() == 1 && (b < 0x7F || (b >= 0x80 && b < 0xA0));
}

// The man page's text, with its escaped hyphens plain.
std::string manual_text() {
    std::ifstream in(std::string(SOURCE_DIR) + "/man/setup.1");
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    for (std::size_t at; (at = s.find("\\-")) != std::string::npos;) s.erase(at, 1);
    return s;
}

}  // namespace

TEST(TerminfoKeys, EveryEntryOfTheDatabase) {
    const std::set<std::string> names = entry_names();
    // ncurses-term brings the entries beyond the few of ncurses-base (cons25 is one of them).
    if (names.count("cons25") == 0) GTEST_SKIP() << "the terminfo database of ncurses-term is not installed";
    const std::string manual = manual_text();
    ASSERT_FALSE(manual.empty());

    int entries = 0, strings = 0;
    std::map<std::string, std::set<std::string>> shared;  // entry -> "kf4 kich1" ...
    for (const std::string& name : names) {
        int status = 0;
        if (::setupterm(name.c_str(), -1, &status) != OK) {  // a hard-copy terminal, loaded all the same
            if (cur_term != nullptr) ::del_curterm(cur_term);
            continue;
        }
        const std::vector<std::string> sent = platform::read_terminfo_keys();
        ::del_curterm(cur_term);
        ++entries;
        const TermFamily family = platform::term_family(name);
        const auto rows = platform::terminfo_rows(sent, family);
        for (std::size_t i = 0; i < sent.size(); ++i) {
            const std::string& s = sent[i];
            if (s.empty()) continue;
            ++strings;
            std::vector<int> sharing;
            std::string keys;
            for (std::size_t j = 0; j < sent.size(); ++j) {
                if (sent[j] != s) continue;
                sharing.push_back(platform::terminfo_keys[j].code);
                keys += std::string(keys.empty() ? "" : " ") + platform::terminfo_keys[j].name;
            }
            for (bool utf8 : {false, true}) {
                const std::vector<int> got = decoded(s, family, utf8, &rows);
                const std::string where = name + " " + platform::terminfo_keys[i].name + (utf8 ? " (UTF-8)" : "");
                if (one_plain_byte(s)) {
                    EXPECT_EQ(got, decoded(s, family, utf8, nullptr)) << where;
                } else if (sharing.size() > 1) {
                    ASSERT_EQ(got.size(), 1u) << where;
                    EXPECT_NE(std::find(sharing.begin(), sharing.end(), got[0]), sharing.end()) << where;
                    shared[name].insert(keys);
                } else {
                    EXPECT_EQ(got, std::vector<int>{platform::terminfo_keys[i].code}) << where;
                }
            }
        }
    }
    EXPECT_GT(entries, 2000);
    EXPECT_GT(strings, 30000);
    // The manual names each entry where two keys send one string.
    for (const auto& [name, keys] : shared) {
        std::string all;
        for (const auto& k : keys) all += " [" + k + "]";
        EXPECT_NE(manual.find(name), std::string::npos) << name << " shares" << all << ", not named in man/setup.1";
    }
}

// The rules of the rows, each on the entry that shows it.
TEST(TerminfoKeys, RowsOfOneEntry) {
    using Sent = std::vector<std::string>;
    auto sent = [](std::initializer_list<std::pair<const char*, std::string>> keys) {
        Sent out(platform::terminfo_keys.size());
        for (const auto& [name, bytes] : keys)
            for (std::size_t i = 0; i < out.size(); ++i)
                if (platform::terminfo_keys[i].name == std::string(name)) out[i] = bytes;
        return out;
    };
    auto keys = [](const std::string& bytes, const std::vector<platform::KeyRow>& rows) {
        return decoded(bytes, TermFamily::xterm, true, &rows);
    };
    using V = std::vector<int>;

    // cons25: F1 ESC [ M beside the old-style mouse report; F4 ESC [ P, not Del;
    // Delete DEL where Backspace is Ctrl-H.
    const auto cons25 = platform::terminfo_rows(
        sent({{"kf1", "\x1B[M"}, {"kf4", "\x1B[P"}, {"kf5", "\x1B[Q"}, {"kpp", "\x1B[I"}, {"knp", "\x1B[G"},
              {"kich1", "\x1B[L"}, {"kdch1", "\x7F"}, {"kbs", "\x08"}, {"kcub1", "\x1B[D"}}),
        TermFamily::xterm);
    EXPECT_EQ(keys("\x1B[M\x1B[P\x1B[Q\x1B[I\x1B[G\x1B[L\x7F\x08\x1B[D", cons25),
              (V{0x23B, 0x23E, 0x23F, 0x249, 0x251, 0x252, 0x253, 8, 0x24B}));
    // ESC [ M: three report bytes with it make a mouse report; any other byte,
    // or nothing more within the Esc wait, leaves F1.
    auto d = platform::decode_input("\x1B[M !!", 0, 25, TermFamily::xterm, true, &cons25);
    ASSERT_EQ(d.events.size(), 1u);
    EXPECT_TRUE(d.events[0].is_mouse);
    d = platform::decode_input("\x1B[M !", 0, 25, TermFamily::xterm, true, &cons25);
    EXPECT_EQ(d.consumed, 0u);  // a report's first bytes: waits for the rest
    EXPECT_EQ(d.wait_ms, 25);
    EXPECT_EQ(keys("\x1B[M !", cons25), (V{0x23B, ' ', '!'}));  // the rest never came
    EXPECT_EQ(keys("\x1B[M\x1B[M", cons25), (V{0x23B, 0x23B}));
    EXPECT_EQ(keys("\x1B[M\r", cons25), (V{0x23B, 13}));
    d = platform::decode_input("\x1B[M", 0, 25, TermFamily::xterm, true, &cons25);
    EXPECT_EQ(d.consumed, 0u);
    EXPECT_EQ(keys("\x1B[M", cons25), V{0x23B});
    // With an Esc before it, Alt.
    EXPECT_EQ(keys("\x1B\x1B[M", cons25), V{0x268});

    // One control byte stays that byte: an arrow that sends Ctrl-H is Backspace.
    const auto adm3a = platform::terminfo_rows(
        sent({{"kcub1", "\x08"}, {"kcud1", "\n"}, {"kcuu1", "\x0B"}, {"kcuf1", "\x0C"}, {"kbs", "\x08"}}),
        TermFamily::xterm);
    EXPECT_TRUE(adm3a.empty());

    // A string two keys share: as the family reads it when that is one of them
    // (DEL, Backspace), else the first key (ESC [ @ is F4, not Ins).
    const auto xterm_sco = platform::terminfo_rows(sent({{"kdch1", "\x7F"}, {"kbs", "\x7F"}}), TermFamily::xterm);
    EXPECT_EQ(keys("\x7F", xterm_sco), V{8});
    const auto wy75 = platform::terminfo_rows(sent({{"kf4", "\x1B[@"}, {"kich1", "\x1B[@"}}), TermFamily::xterm);
    EXPECT_EQ(keys("\x1B[@", wy75), V{0x23E});

    // The PC's own codes: terminfo keeps their NUL as \200.
    const auto ansi_sys = platform::terminfo_rows(
        sent({{"kf1", platform::key_bytes("\x80;")}, {"kf10", platform::key_bytes("\x80" "D")},
              {"kcuu1", platform::key_bytes("\x80H")}}),
        TermFamily::xterm);
    EXPECT_EQ(keys(std::string("\0;\0D\0H", 6), ansi_sys), (V{0x23B, 0x244, 0x248}));
    EXPECT_EQ(keys(std::string("\0", 1), ansi_sys), V{0x203});  // Ctrl-@ alone, once the Esc wait is over

    // A string that is the start of another waits for the rest (ESC O is Shift-Tab here).
    const auto att4426 = platform::terminfo_rows(sent({{"kcbt", "\x1BO"}, {"kf1", "\x1BOP"}}), TermFamily::xterm);
    EXPECT_EQ(keys("\x1BOP", att4426), V{0x23B});
    EXPECT_EQ(keys("\x1BO", att4426), V{0x20F});
    // A VT52's F1, ESC P, leaves an answer that starts with it whole.
    const auto vt52 = platform::terminfo_rows(sent({{"kf1", "\x1BP"}, {"kcuu1", "\x1B" "A"}}), TermFamily::xterm);
    EXPECT_EQ(keys("\x1BP\x1B" "A", vt52), (V{0x23B, 0x248}));
    EXPECT_EQ(keys("\x1BP>|XTerm(379)\x1B\\", vt52), V{-2});
}
