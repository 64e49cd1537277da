// File banners: one line telling where a support file was found, searched
// the way the program searches for it (the current directory, then each
// PATH directory in order). Banners show host paths; a path too long for the
// rest of the row is shortened in the middle with "..." so the banner never
// runs into the next row, nor over the right edge of a screen frame, and the
// file name itself is always kept whole.
#include "screen/banner.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/pc.h"

namespace {

constexpr int max_path_entries = 20;  // further PATH entries are ignored

// `path` cut to at most `room` characters by putting "..." in its middle;
// its last `keep` characters stay whenever there is room for them.
std::string shorten(const std::string& path, int room, std::size_t keep) {
    if (room < 0) room = 0;
    const auto limit = static_cast<std::size_t>(room);
    if (path.size() <= limit) return path;
    if (limit <= 3) return path.substr(path.size() - limit);
    std::size_t head = (limit - 3) / 2;
    std::size_t tail = limit - 3 - head;
    if (tail < keep && keep <= limit - 3) {
        tail = keep;
        head = limit - 3 - keep;
    }
    return path.substr(0, head) + "..." + path.substr(path.size() - tail);
}

// Writes `before` + path + `after`, the path shortened to what the row holds.
// A banner that starts past column 1 lies inside the screen's frame, whose
// right edge is column 80: it ends by column 79.
void put_banner(int row, int column, attr_word back, attr_word fore, const std::string& before,
                const std::string& path, const char* name, const std::string& after) {
    const int last = column > 1 ? 79 : 80;
    const int room = last + 1 - column - static_cast<int>(before.size() + after.size());
    std::string line = before + shorten(path, room, std::string(name).size() + 1) + after;
    if (column >= 1 && column <= last && line.size() > static_cast<std::size_t>(last + 1 - column))
        line.resize(static_cast<std::size_t>(last + 1 - column));
    put_text(row, column, back, fore, line.c_str());
}

bool found_in(const std::string& directory, const char* name, std::string& host_path) {
    const auto found = platform::pc().dos_find(directory, name);
    if (found.empty()) return false;
    // As the program's own search: an exact-case name wins over other spellings.
    host_path = found.front().host_path;
    for (const auto& file : found) {
        const std::string& p = file.host_path;
        const std::size_t slash = p.rfind('/');
        if (p.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, name) == 0) host_path = p;
    }
    return true;
}

}  // namespace

void file_banner(int row, int column, attr_word back, attr_word fore, const char* name) {
    std::string host_path;
    if (found_in(".", name, host_path)) {
        cwd_file_banner(row, column, back, fore, name);
        return;
    }
    const char* path = std::getenv("PATH");
    const std::string entries = path ? path : "";
    std::size_t start = 0;
    for (int entry = 0; entry < max_path_entries && start <= entries.size(); ++entry) {
        std::size_t end = entries.find(':', start);
        if (end == std::string::npos) end = entries.size();
        const std::string directory = entries.substr(start, end - start);
        start = end + 1;
        // An empty entry adds nothing: the current directory was tried first.
        if (directory.empty() || !found_in(directory, name, host_path)) continue;
        if (host_path[0] != '/') {
            const std::string cwd = platform::pc().current_directory();
            host_path = (cwd.back() == '/' ? cwd : cwd + "/") + host_path;
        }
        put_banner(row, column, back, fore, "[ File = ", host_path, name, " ]");
        return;
    }
}

void cwd_file_banner(int row, int column, attr_word back, attr_word fore, const char* name) {
    std::string directory = platform::pc().current_directory();
    if (directory.empty() || directory.back() != '/') directory += '/';
    put_banner(row, column, back, fore, "< File =   ", directory + name, name, " >");
}
