// Fuzz target for the settings record as the setup program loads it: any
// bytes as "setup.dbt" (no field is checked on loading) are taken through
// every screen on the headless PC, each screen left the plain way, the
// account directories screen once with F2's check of every slot and once
// with F1's commit. Whatever the record holds, no screen reads or writes
// outside it, and the file keeps its reserved stretches and any bytes after
// the record through every save.
//
// The keys never answer Y to making a directory, the shell cannot start, no
// help files are found and drive C: is the scratch directory, so nothing
// outside the scratch directory is touched.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/scratch.h"
#include "platform/headless.h"
#include "screen/screen.h"
#include "setup/settings.h"
#include "setup/setup.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t record_size = sizeof(SettingsRecord);
constexpr std::size_t reserved_1_at = offsetof(SettingsRecord, reserved_1);
constexpr std::size_t reserved_1_end = reserved_1_at + sizeof SettingsRecord::reserved_1;
constexpr std::size_t reserved_2_at = offsetof(SettingsRecord, reserved_2);

fs::path scratch;
fs::path start_directory;

// A scratch directory with one account file; no help files or shell along PATH.
void make_world() {
    scratch = make_scratch_directory("settings_fuzz");
    fs::create_directories(scratch / "path");
    start_directory = fs::current_path();
    std::ofstream(scratch / "HOME.DB") << "account\n";
    ::setenv("PATH", (scratch / "path").c_str(), 1);
    for (char d = 'A'; d <= 'Z'; ++d) ::unsetenv((std::string("DOSDRIVE_") + d).c_str());
    ::setenv("DOSDRIVE_C", scratch.c_str(), 1);
    ::unsetenv("DOSLPT1");
    ::unsetenv("DOSLPT2");
}

void script(platform::HeadlessPc& pc) {
    const int f = key_f1;  // F1-F6 choose the main menu's items
    pc.keys({f, key_enter, key_enter, key_enter, key_enter, key_enter});  // Colours: four stages, notice
    pc.keys({f + 1, key_esc, key_enter});                                 // Printer: Esc in the port list
    pc.keys({f + 2, key_enter, key_enter});                               // Default Account: HOME.DB
    // Account Directories: F2 checks every slot; Esc answers each box and question,
    // leaves the screen without saving, and the notice waits for Enter.
    pc.key(f + 3).key(key_f2);
    for (int i = 0; i < 2 * 15 + 2; ++i) pc.key(key_esc);
    pc.key(key_enter);
    // Account Directories again: every slot entered and left, then F1 commits them.
    pc.key(f + 3);
    for (int i = 0; i < 15; ++i) pc.key(key_enter);
    pc.keys({key_f1, key_enter});
    pc.keys({f + 4, key_esc});    // Check Printing: Esc in its menu saves
    pc.keys({f + 5, key_enter});  // Num Lock: N
    pc.key(key_esc);              // ends setup, which saves once more
}

Bytes read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

bool same(const Bytes& a, const Bytes& b, std::size_t from, std::size_t to) {
    return std::memcmp(a.data() + from, b.data() + from, to - from) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    make_world();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(scratch / "setup.dbt", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    // The program works in the current directory; libFuzzer's paths may be relative to the first one.
    fs::current_path(scratch);
    platform::HeadlessPc pc;
    platform::set_pc(&pc);
    pc.fail_call(platform::FileCall::spawn, 1, ENOMEM, true);
    script(pc);
    try {
        run_setup();
    } catch (const platform::ScriptDry&) {
    } catch (const platform::Terminated&) {
    }
    platform::set_pc(nullptr);
    fs::current_path(start_directory);

    // The bytes the program never changes: the reserved stretches and what
    // follows the record. A save writes the whole record, so a short file grows.
    Bytes before(data, data + size);
    const Bytes after = read_file(scratch / "setup.dbt");
    if (after == before) return 0;  // never saved
    if (before.size() < record_size) before.resize(record_size, 0);
    if (after.size() != before.size()) std::abort();
    if (!same(before, after, reserved_1_at, reserved_1_end) || !same(before, after, reserved_2_at, after.size()))
        std::abort();
    return 0;
}
