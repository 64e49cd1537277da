// helpc: the help compiler. Builds the help viewer's "help.dbb" (topic
// texts) and "help.ix" (index) from a plain text source.
//
//   helpc SOURCE HELP.DBB HELP.IX [KEY...]
//
// The source format, its rules and the layout of both files are told in
// man/helpc.1, where users read them: a change here changes the page too.
// The limits (key length, line width, lines in the window) are the viewer's
// own, from screen/help.h. Nothing is written until the whole source passes
// and the built files, read back through the viewer's reader (gather_help),
// give every key's window exactly as the source has it.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "program.h"
#include "screen/help.h"

namespace {

struct Topic {
    std::string key;
    // Errors about the topic as a whole, such as a window that is too tall, are reported at this
    // line.
    int line;  // where "@key" stands in the source
    std::vector<std::string> text;
};

struct SourceError {
    int line;
    std::string message;
};

bool valid_key(const std::string& key) {
    // Upper-case letters are refused along with every other character outside a-z, 0-9 and _.
    if (key.empty() || key.size() > help_key_size) return false;
    for (char c : key)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// Blank lines are dropped from both ends of the page, and inner blank lines stay; a page of only
// blank lines becomes empty.
void trim_page(std::vector<std::string>& text) {
    while (!text.empty() && text.back().empty()) text.pop_back();
    std::size_t first = 0;
    while (first < text.size() && text[first].empty()) ++first;
    text.erase(text.begin(), text.begin() + static_cast<long>(first));
}

std::vector<Topic> parse(std::istream& in) {
    std::vector<Topic> topics;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // The CR is dropped so that a source with CRLF line ends parses the same as one with LF.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A '#' line is skipped anywhere, even inside a page, so no page line can start with '#'.
        if (!line.empty() && line[0] == '#') continue;
        if (!line.empty() && line[0] == '@') {
            std::string key = line.substr(1);
            // find_last_not_of gives npos for a key of only spaces, and npos + 1 wraps to 0, so
            // the whole key is erased and then refused as empty.
            key.erase(key.find_last_not_of(' ') + 1);
            if (!valid_key(key))
                throw SourceError{number, "help key \"" + key + "\" is not 1-20 characters of a-z, 0-9, _"};
            for (const Topic& t : topics)
                if (t.key == key) throw SourceError{number, "help key \"" + key + "\" comes twice"};
            // A page is finished when the next key starts, so that is when its blank ends are
            // trimmed.
            if (!topics.empty()) trim_page(topics.back().text);
            topics.push_back({key, number, {}});
            continue;
        }
        const auto end = line.find_last_not_of(' ');
        // Trailing spaces are dropped, and a line of only spaces becomes blank.
        line.erase(end == std::string::npos ? 0 : end + 1);
        if (topics.empty()) {
            // Blank lines before the first key are allowed; any text there is an error.
            if (!line.empty()) throw SourceError{number, "text before the first \"@key\" line"};
            continue;
        }
        // Only printable ASCII 0x20..0x7E is allowed, and '~' is excluded; a tab is refused too.
        for (unsigned char c : line)
            if (c < 0x20 || c > 0x7E || c == '~')
                throw SourceError{number, "character " + std::to_string(c) + " has no place in a help page"};
        // The width is checked after trailing spaces are cut, so they never count.
        if (line.size() > static_cast<std::size_t>(help_line_width))
            throw SourceError{number, "line of " + std::to_string(line.size()) + " characters; at most " +
                                          std::to_string(help_line_width) + " fit"};
        topics.back().text.push_back(line);
    }
    if (!topics.empty()) trim_page(topics.back().text);
    if (topics.empty()) throw SourceError{number, "no topics"};
    return topics;
}

// The window lines a key gathers: each matching topic's page, a blank line between two.
std::vector<std::string> window_of(const std::vector<Topic>& topics, const std::string& key) {
    std::vector<std::string> lines;
    bool first = true;
    for (const Topic& t : topics) {
        // A key gathers every topic whose key starts with it, in source order: with keys "print"
        // and "print_setup", the window of "print" is its own page, a blank line, then the page of
        // "print_setup".
        if (t.key.compare(0, key.size(), key) != 0) continue;
        if (!first) lines.emplace_back();
        first = false;
        lines.insert(lines.end(), t.text.begin(), t.text.end());
    }
    return lines;
}

// A key's window includes every longer key that starts with it, so each key is checked, and a
// failure is reported at the line of the key that gathers too much.
void check_windows(const std::vector<Topic>& topics) {
    for (const Topic& t : topics) {
        const auto lines = window_of(topics, t.key);
        if (lines.size() > static_cast<std::size_t>(help_lines))
            throw SourceError{t.line, "help key \"" + t.key + "\" gathers " + std::to_string(lines.size()) +
                                          " lines; at most " + std::to_string(help_lines) + " fit"};
    }
}

// Both writers put the low byte first.
void put16(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void build(const std::vector<Topic>& topics, std::string& text, std::string& index) {
    for (std::size_t n = 0; n < topics.size(); ++n) {
        // Each body starts with a CRLF, and every line adds its own CRLF; the checksum is the byte
        // sum of this body alone, wrapping modulo 2^32.
        std::string body = "\r\n";
        for (const auto& line : topics[n].text) body += line + "\r\n";
        std::uint32_t sum = 0;
        for (unsigned char c : body) sum += c;

        // A block is 0x02, the topic's number, the body, 0x03, the checksum, then 0x1A.
        std::string block = "\x02";
        put16(block, static_cast<unsigned>(n));
        block += body;
        block += "\x03";
        put32(block, sum);
        block += "\x1A";

        std::string record = topics[n].key;
        // The key is padded with NULs to help_key_size, so every index record has the same length.
        record.resize(help_key_size, '\0');
        put16(record, static_cast<unsigned>(block.size()));
        // The offset is taken before the block is appended, so it points at the block's first
        // byte.
        put32(record, static_cast<std::uint32_t>(text.size()));
        put16(record, static_cast<unsigned>(n));

        index += record;
        text += block;
    }
}

// Reads the files back as the viewer does and compares every key's window with the source.
bool verify(const std::vector<Topic>& topics, const std::string& text, const std::string& index) {
    for (const Topic& t : topics) {
        const auto expected = window_of(topics, t.key);
        const HelpPage page = gather_help(index, text, t.key.c_str());
        // The viewer's line count must equal the window's, and every row must match; a row past
        // the window must be blank.
        bool same = page.last_line == static_cast<int>(expected.size());
        for (int i = 0; i < help_lines && same; ++i) {
            std::string want = i < static_cast<int>(expected.size()) ? expected[static_cast<std::size_t>(i)] : "";
            // The viewer pads each line with spaces to the full width, so the expected line is
            // padded the same way.
            want.resize(help_line_width, ' ');
            same = want == page.lines[i];
        }
        if (!same) {
            std::cerr << "helpc: the viewer would not show topic \"" << t.key << "\" as written\n";
            return false;
        }
    }
    return true;
}

bool write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream is closed before it is checked, so an error in writing out the buffer is caught
    // too.
    out.close();
    if (!out) {
        std::cerr << "helpc: cannot write " << path << "\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    constexpr const char* usage_text =
        "usage: helpc SOURCE HELP.DBB HELP.IX [KEY...]\n"
        "Compiles the help pages in SOURCE into the help files HELP.DBB and HELP.IX;\n"
        "fails when a KEY has no page or a page does not fit the help window.\n";
    if (argc == 2)
        if (int status = standard_option(argv[1], "helpc", usage_text); status >= 0) return status;
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] == '-') return usage_error(usage_text);
    if (argc < 4) return usage_error(usage_text);
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "helpc: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::vector<Topic> topics;
    try {
        topics = parse(in);
        check_windows(topics);
        for (int i = 4; i < argc; ++i) {
            bool found = false;
            // A KEY must name a topic exactly; a key that only starts with it does not count.
            for (const Topic& t : topics) found = found || t.key == argv[i];
            if (!found) throw SourceError{0, std::string("no page for help key \"") + argv[i] + "\""};
        }
    } catch (const SourceError& e) {
        std::cerr << argv[1] << ":" << e.line << ": " << e.message << "\n";
        return 1;
    }
    std::string text, index;
    build(topics, text, index);
    // Offsets in the index are 32 bits wide, so a larger text cannot be indexed.
    if (text.size() > 0xFFFFFFFFu) {
        std::cerr << "helpc: help text too large\n";
        return 1;
    }
    // Verifying comes before writing, so a failed check leaves both output files untouched.
    if (!verify(topics, text, index)) return 1;
    if (!write_file(argv[2], text) || !write_file(argv[3], index)) return 1;
    return 0;
}
