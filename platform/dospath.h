// DOS paths on the host. The account directory slots hold DOS paths (drive
// letter, backslashes, any letter case) because the package's main program
// reads them; to test and make those directories here, a DOS path is turned
// into a host path: drive X is the host directory named by DOSDRIVE_X, drive
// C is "/" while no DOSDRIVE_ variable is set, and each component is looked
// up without regard to case. The environment and the current directory come
// in as arguments so the mapping can be tested with tables.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Value of an environment variable, or null when it is not set.
using EnvLookup = std::function<const char*(const char*)>;
// The running program's own environment.
EnvLookup process_env();

struct DosPath {
    char drive = 0;       // 'A' to 'Z', or 0 when the text names no drive
    bool rooted = false;  // starts at the drive's root ("\" or "/" after the drive)
    std::vector<std::string> parts;  // components; "\" and "/" both separate, empty ones dropped
};
DosPath parse_dos_path(std::string_view text);

// Host directory of a drive, or empty when the drive does not exist.
std::string drive_directory(char drive, const EnvLookup& env);
// The drive whose directory holds `cwd` (the deepest such mapping), 'C' when none does.
char current_drive(const std::string& cwd, const EnvLookup& env);

// The host path that `dos_path` stands for: components that exist take their
// host spelling (an exact-case match wins, else the first match by name),
// the rest are kept as typed. Empty when the drive does not exist or ".."
// climbs above the drive's root. A path without a rooted start is taken from
// the current directory on the current drive and from the root on another.
std::string host_path(std::string_view dos_path, const std::string& cwd, const EnvLookup& env);

}  // namespace platform
