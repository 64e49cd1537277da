// The rules that read and mend an account directory slot, and the test and
// making of its directory through the DOS drive mapping of the emulated PC.
#include <cstring>

#include "platform/dospath.h"
#include "platform/pc.h"
#include "setup/dirs.h"

namespace {
// The slot's text: up to its NUL, and never past the 69 characters a slot holds.
std::string slot_text(const char* slot) { return std::string(slot, ::strnlen(slot, dir_slot_size - 1)); }

std::string host_of(const std::string& dos_path) {
    platform::Pc& machine = platform::pc();
    return platform::host_path(dos_path, machine.current_directory(), platform::process_env());
}
}  // namespace

bool slot_is_empty(const char* slot) { return slot[0] == ' ' || slot[0] == '\0'; }

std::string directory_part(const char* slot) {
    std::string text = slot_text(slot);
    text = text.substr(0, text.find(';'));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string cut_at_double_blank(const std::string& text) { return text.substr(0, text.find("  ")); }

std::string shown_path(const char* slot) { return cut_at_double_blank(slot_text(slot)); }

void complete_drive_form(char* slot) {
    std::size_t len = ::strnlen(slot, dir_slot_size - 1);
    std::size_t at;
    if (slot[0] != '\0' && slot[1] == ':' && slot[2] != '\\') {
        at = 2;
    } else if (slot[1] != ':' && !slot_is_empty(slot) && slot[0] != '\\') {
        at = 0;
    } else {
        return;
    }
    // The text moves one place right; a slot already full loses its last character.
    if (len == dir_slot_size - 1) --len;
    std::memmove(slot + at + 1, slot + at, len - at);
    slot[at] = '\\';
    slot[len + 1] = '\0';
}

std::string creation_target(const char* slot) {
    std::string shown = shown_path(slot);
    if (slot[1] == ':' || slot[0] == '\\') return shown;
    return "\\" + shown;
}

std::vector<std::string> creation_levels(const std::string& target) {
    std::vector<std::string> levels;
    std::size_t first = target.find('\\');
    if (first == std::string::npos) return levels;
    for (std::size_t at = target.find('\\', first + 1); at != std::string::npos; at = target.find('\\', at + 1))
        levels.push_back(target.substr(0, at));
    levels.push_back(target);
    return levels;
}

void commit_slot(char* slot) {
    // Bytes after the edited text still hold an older, longer path: they would
    // change the directory the main program reads.
    std::size_t len = ::strnlen(slot, dir_slot_size - 1);
    std::memset(slot + len, ' ', dir_slot_size - 1 - len);
    for (int i = 0; i < dir_slot_size - 1; ++i) {
        unsigned char c = static_cast<unsigned char>(slot[i]);
        if (c < 0x20 || c > 0x7F) slot[i] = ' ';
    }
    slot[dir_slot_size - 1] = '\0';
}

bool dos_directory_exists(const std::string& dos_path) {
    std::string host = host_of(dos_path);
    return !host.empty() && platform::pc().dos_exists(host);
}

bool make_dos_directory(const std::string& dos_path) {
    std::string host = host_of(dos_path);
    return !host.empty() && platform::pc().dos_mkdir(host) == 0;
}
