// Fuzz target for the help reader: any pair of help files, and any help
// key, gives a window of 17 lines of 63 characters and a last line inside
// it or on its bottom frame, never a crash or a read outside the files' bytes.
//
// Input layout: byte 0 picks the help key, bytes 1-2 (little-endian) give
// the length of the index file, which follows; the rest is the text file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "screen/help.h"

namespace {

const char* const keys[] = {"set_colors", "no_dir", "no_dir_pth", "int_error", "k", "",
                            "abcdefghijklmnopqrst", "abcdefghijklmnopqrstu"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const char* key = keys[data[0] % (sizeof keys / sizeof keys[0])];
    std::size_t index_size = static_cast<std::size_t>(data[1] | data[2] << 8);
    data += 3;
    size -= 3;
    if (index_size > size) index_size = size;
    // Copies of exactly the given length, so the sanitizer sees any read past them.
    const std::vector<char> index(data, data + index_size);
    const std::vector<char> text(data + index_size, data + size);

    const HelpPage page = gather_help(std::string_view(index.data(), index.size()),
                                      std::string_view(text.data(), text.size()), key);
    if (page.last_line < 0 || page.last_line > help_lines) std::abort();
    for (const auto& line : page.lines) {
        if (std::strlen(line) != static_cast<std::size_t>(help_line_width)) std::abort();
        if (std::memchr(line, '~', help_line_width) != nullptr) std::abort();
    }
    return 0;
}
