// Fuzz target for `setupdbt show`, `show --json`, `get` and `set`: any bytes as
// a settings file print as lines of plain text, without a crash or a read
// outside the record, and nothing of the file reaches the output as a control
// code. Every setting's `get` text is printable ASCII and `set` takes it back
// to the very same bytes. The bytes after the record, when there are any,
// are one assignment (a setting chosen by the first, the rest its value):
// refused with a short printable message and the record unchanged, or stored
// so that it too reads back to itself.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz/scratch.h"
#include "setup/setting_text.h"
#include "tools/setupdbt/show.h"

namespace {

std::filesystem::path file;

bool printable(std::string_view text) {
    for (unsigned char c : text)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

bool same(const SettingsRecord& a, const SettingsRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every setting of `r` read out and set back, one at a time.
void read_back(const SettingsRecord& r) {
    for (const std::string& name : setting_names()) {
        const auto text = get_setting(r, name);
        if (!text || !printable(*text)) std::abort();
        SettingsRecord again = r;
        if (!set_setting(again, name, *text).empty() || !same(again, r)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    file = make_scratch_directory("show_fuzz") / "setup.dbt";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    for (auto show : {show_settings_file, show_settings_json}) {
        char* text = nullptr;
        std::size_t length = 0;
        std::FILE* out = ::open_memstream(&text, &length);
        if (out == nullptr) std::abort();
        const int status = show(file.c_str(), out);
        std::fclose(out);

        if (status != 0 || length == 0 || text[length - 1] != '\n') std::abort();
        for (std::size_t i = 0; i < length; ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            if (c != '\n' && (c < 0x20 || c > 0x7E)) std::abort();
        }
        std::free(text);
    }

    SettingsRecord r{};
    std::memcpy(&r, data, std::min(size, sizeof r));
    read_back(r);
    if (size > sizeof r) {
        const auto& names = setting_names();
        const std::string& name = names[data[sizeof r] % names.size()];
        const std::string_view value(reinterpret_cast<const char*>(data) + sizeof r + 1, size - sizeof r - 1);
        SettingsRecord changed = r;
        const std::string why = set_setting(changed, name, value);
        if (!why.empty()) {
            // What the message shows of the value is short and escaped.
            if (!same(changed, r) || !printable(why) || why.size() > 400) std::abort();
        } else {
            read_back(changed);
        }
    }
    return 0;
}
