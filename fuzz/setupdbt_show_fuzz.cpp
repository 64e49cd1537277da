// Fuzz target for `setupdbt show` and `show --json`: any bytes as a settings
// file print as lines of plain text, without a crash or a read outside the
// record, and nothing of the file reaches the output as a control code.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "fuzz/scratch.h"
#include "tools/setupdbt/show.h"

namespace {

std::filesystem::path file;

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
    return 0;
}
