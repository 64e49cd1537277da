// The installed data directory, found from the running program's own path,
// so an installation under any prefix (or a package) finds its files.
#include "platform/datadir.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string installed_data_file(const std::string& name) {
    char exe[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return {};
    std::string path(exe, static_cast<std::size_t>(n));
    path = path.substr(0, path.rfind('/') + 1) + DATA_DIR_FROM_BIN + "/" + name;
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? path : std::string{};
}

}  // namespace platform
