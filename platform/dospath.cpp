// DOS paths turned into host paths: drive letters through the DOSDRIVE_
// variables, "\" and "/" as separators, components matched without regard
// to case as DOS would, "." and ".." resolved inside the drive.
#include "platform/dospath.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>

namespace platform {

namespace {

// Characters go through unsigned char before toupper, so bytes above 0x7F don't hit undefined
// behaviour; find_entry compares names in this form to ignore case.
std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// For example, 'D' gives "DOSDRIVE_D".
std::string env_name(char drive) { return std::string("DOSDRIVE_") + drive; }

// A variable set to an empty string counts as unset, as in drive_directory, so "DOSDRIVE_D=" alone
// still lets C fall back to "/".
bool any_drive_set(const EnvLookup& env) {
    for (char d = 'A'; d <= 'Z'; ++d) {
        const char* v = env(env_name(d).c_str());
        if (v && *v) return true;
    }
    return false;
}

// The directory with symbolic links and "." / ".." taken out, as getcwd gives it.
std::string canonical(const std::string& dir) {
    // When realpath fails, for example because the directory does not exist, the text is returned
    // as given, so later prefix checks compare against it unchanged.
    char buf[PATH_MAX];
    if (::realpath(dir.c_str(), buf) == nullptr) return dir;
    return buf;
}

// This avoids a doubled slash under the root: join("/", "usr") is "/usr", and an empty dir yields
// the name alone.
std::string join(const std::string& dir, const std::string& name) {
    return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

// The entry of `dir` that DOS would take for `name`, or empty when there is none.
std::string find_entry(const std::string& dir, const std::string& name) {
    // A name that exists exactly as typed wins without a directory scan; lstat also counts a
    // dangling symbolic link as present.
    struct stat st;
    if (::lstat(join(dir, name).c_str(), &st) == 0) return name;
    // A directory that cannot be opened is treated as holding no match.
    DIR* d = ::opendir(dir.c_str());
    if (!d) return {};
    std::vector<std::string> hits;
    const std::string want = upper(name);
    while (dirent* e = ::readdir(d)) {
        if (upper(e->d_name) == want) hits.emplace_back(e->d_name);
    }
    ::closedir(d);
    if (hits.empty()) return {};
    // Sorting makes the choice among case variants fixed: of "Readme" and "README", byte order
    // picks "README", since 'E' sorts before 'e'.
    std::sort(hits.begin(), hits.end());
    return hits.front();
}

// The components of `path` below `root`, or false when it is not below it.
bool below(const std::string& root, const std::string& path, std::vector<std::string>& parts) {
    // Trailing slashes are trimmed, but "/" itself is kept.
    std::string base = root;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    if (path.compare(0, base.size(), base) != 0) return false;
    std::string rest = path.substr(base.size());
    // This requires a component boundary: root "/data" does not hold "/database", because the
    // rest, "base", does not start with '/'.
    if (base != "/" && !rest.empty() && rest[0] != '/') return false;
    parts.clear();
    std::size_t start = 0;
    // Empty components are dropped, so "//a/" gives just "a", and a path equal to the root gives
    // no parts and true.
    while (start < rest.size()) {
        std::size_t end = rest.find('/', start);
        if (end == std::string::npos) end = rest.size();
        if (end > start) parts.push_back(rest.substr(start, end - start));
        start = end + 1;
    }
    return true;
}

}  // namespace

EnvLookup process_env() {
    return [](const char* name) -> const char* { return std::getenv(name); };
}

DosPath parse_dos_path(std::string_view text) {
    DosPath p;
    // Only a letter followed by a colon is a drive, so "1:x" stays a plain path; the letter is
    // stored in upper case.
    if (text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]))) {
        p.drive = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        text.remove_prefix(2);
    }
    // This is tested after the drive is removed, so "C:\x" is rooted and "C:x" is not.
    p.rooted = !text.empty() && (text[0] == '\\' || text[0] == '/');
    std::size_t start = 0;
    while (start < text.size()) {
        // "." and ".." are kept as parts here and are resolved only in host_path.
        std::size_t end = text.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) p.parts.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return p;
}

std::string drive_directory(char drive, const EnvLookup& env) {
    drive = static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
    if (drive < 'A' || drive > 'Z') return {};
    const char* v = env(env_name(drive).c_str());
    if (v && *v) return v;
    // C maps to "/" only while no DOSDRIVE_ variable is set; once DOSDRIVE_D is set, C exists only
    // if DOSDRIVE_C is set too.
    if (drive == 'C' && !any_drive_set(env)) return "/";
    return {};
}

char current_drive(const std::string& cwd, const EnvLookup& env) {
    // This falls back to 'C' when no drive holds cwd, even when C itself does not exist.
    char best = 'C';
    std::size_t best_depth = 0;
    bool found = false;
    std::vector<std::string> parts;
    for (char d = 'A'; d <= 'Z'; ++d) {
        std::string dir = drive_directory(d, env);
        if (dir.empty()) continue;
        std::string root = canonical(dir);
        if (!below(root, cwd, parts)) continue;
        std::vector<std::string> root_parts;
        // Depth is the root's component count, and the deepest wins: with C at "/" (depth 0) and D
        // at "/home/u/dos" (depth 3), cwd "/home/u/dos/x" gives D; on a tie, the earlier letter
        // stays.
        below("/", root, root_parts);
        if (!found || root_parts.size() > best_depth) {
            best = d;
            best_depth = root_parts.size();
            found = true;
        }
    }
    return best;
}

std::string host_path(std::string_view dos_path, const std::string& cwd, const EnvLookup& env) {
    DosPath p = parse_dos_path(dos_path);
    // The current drive is needed even when the path names a drive, to decide whether to start
    // from cwd.
    const char here = current_drive(cwd, env);
    const char drive = p.drive ? p.drive : here;
    std::string dir = drive_directory(drive, env);
    if (dir.empty()) return {};
    const std::string root = canonical(dir);

    // Components below the root: the current directory's first for a path that is not rooted.
    std::vector<std::string> parts;
    // On another drive, a relative path starts at the root; on the current drive it starts at cwd,
    // or at the root when the fallback drive does not hold cwd.
    if (!p.rooted && drive == here && !below(root, cwd, parts)) parts.clear();
    for (const std::string& part : p.parts) {
        if (part == ".") continue;
        // Climbing above the root fails instead of stopping at it: with root "/r" and cwd "/r/a",
        // "..\..\x" pops "a" and then finds nothing left.
        if (part == "..") {
            if (parts.empty()) return {};
            parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }

    std::string host = root;
    bool present = true;
    // After the first missing component, later ones are not looked up and keep their typed case:
    // "\USR\NEWDIR\f" becomes "/usr/NEWDIR/f" when only "usr" exists.
    for (const std::string& part : parts) {
        std::string name = present ? find_entry(host, part) : std::string();
        if (name.empty()) {
            present = false;
            name = part;
        }
        host = join(host, name);
    }
    return host;
}

}  // namespace platform
