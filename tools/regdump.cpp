// regdump: prints the records of a register file (or of qorder's sorted.dbb)
// one line each: the record's number, the two texts, the number and the
// signed value that the sort keys are made of, in columns. The texts are
// shown in code page 437, control bytes as ".". Bytes after the last whole
// record are reported, never read as a record.
//
//   regdump FILE [FIRST [COUNT]]   records FIRST (default 0) onwards, COUNT of them (default all)
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/glyphs.h"
#include "program.h"
#include "sorter/register.h"

namespace {

constexpr const char* usage_text =
    "usage: regdump FILE [FIRST [COUNT]]\n"
    "Prints the records of a register file, one line each: its number, the two\n"
    "texts, the number and the signed value. FIRST is the first record shown\n"
    "(counted from 0), COUNT how many; the default is every record.\n";

constexpr int text_1_width = sorter::key_text_2_at - sorter::key_text_1_at;   // 7
constexpr int text_2_width = sorter::key_number_at - sorter::key_text_2_at;   // 25

// The text of a slot up to its NUL, padded with blanks to `width` columns.
std::string slot_text(const unsigned char* slot, int width) {
    std::string out;
    int n = 0;
    for (; n < width && slot[n] != 0; ++n) {
        const unsigned char c = slot[n];
        if (c < 0x20) out += '.';
        else out += platform::cp437_utf8(c);
    }
    return out + std::string(static_cast<std::size_t>(width - n), ' ');
}

// A whole number from 0 up, or false.
bool parse_count(const char* text, std::uint64_t& value) {
    if (*text < '0' || *text > '9') return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtoull(text, &end, 10);
    return errno == 0 && *end == '\0';
}

int fail(const char* path, int err) {
    std::fprintf(stderr, "regdump: %s: %s\n", path, std::strerror(err));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2)
        if (int status = standard_option(argv[1], "regdump", usage_text); status >= 0) return status;
    if (argc < 2 || argc > 4 || argv[1][0] == '-') return usage_error(usage_text);
    std::uint64_t first = 0, count = UINT64_MAX;
    if ((argc > 2 && !parse_count(argv[2], first)) || (argc > 3 && !parse_count(argv[3], count)))
        return usage_error(usage_text);

    const char* path = argv[1];
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(path, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail(path, errno);
    if (S_ISDIR(st.st_mode)) return fail(path, EISDIR);
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    const std::uint64_t records = size / sorter::record_size;
    const std::uint64_t tail = size % sorter::record_size;
    if (first > records || (first == records && records > 0)) {
        std::fprintf(stderr, "regdump: %s: %" PRIu64 " records, numbered from 0\n", path, records);
        return 1;
    }

    std::printf("%7s  %-*s  %-*s  %6s  %6s\n", "record", text_1_width, "text 1", text_2_width, "text 2", "number",
                "value");
    const std::uint64_t last = records - first < count ? records : first + count;
    for (std::uint64_t n = first; n < last; ++n) {
        sorter::Record record;
        const ssize_t got = ::pread(fd, record, sizeof record, static_cast<off_t>(n * sorter::record_size));
        if (got < 0) return fail(path, errno);
        if (got != sorter::record_size) return fail(path, EIO);  // the file shrank under us
        const unsigned number = record[sorter::key_number_at] | record[sorter::key_number_at + 1] << 8;
        std::printf("%7" PRIu64 "  %s  %s  %6u  %6d\n", n, slot_text(record + sorter::key_text_1_at, text_1_width).c_str(),
                    slot_text(record + sorter::key_text_2_at, text_2_width).c_str(), number,
                    sorter::record_value_key(record));
    }
    if (tail != 0 && last == records)
        std::printf("%7s  %" PRIu64 " bytes after the last whole record, not a record\n", "", tail);
    ::close(fd);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) return fail("standard output", errno ? errno : EIO);
    return 0;
}
