// The rules that read an account directory slot: drive form, directory part,
// shown path, creation target and levels, and what a commit leaves.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "setup/dirs.h"

namespace {

// A slot as the field editor leaves it: text, a NUL, then older bytes.
struct Slot {
    char bytes[dir_slot_size];
    explicit Slot(const std::string& text, char old = 'Z') {
        std::memset(bytes, old, sizeof bytes);
        std::memcpy(bytes, text.c_str(), text.size() + 1);
    }
};

std::string padded(const std::string& text) { return text + std::string(dir_field_width - text.size(), ' '); }

TEST(DirSlot, DriveFormIsCompletedAfterTheEdit) {
    struct Row {
        std::string typed, expected;
    };
    const Row rows[] = {
        {padded("C:ACCOUNT"), padded("C:\\ACCOUNT") + " "},
        {padded("ACCOUNT"), "\\" + padded("ACCOUNT")},
        {padded("C:\\ACCOUNT"), padded("C:\\ACCOUNT")},
        {padded("\\ACCOUNT"), padded("\\ACCOUNT")},
        {padded(""), padded("")},  // a blank slot stays blank
        {"C:", "C:\\"},
        {"", ""},                    // a field emptied by deletions stays empty
        {"A", "\\A"},
    };
    for (const Row& r : rows) {
        Slot s(r.typed);
        complete_drive_form(s.bytes);
        EXPECT_EQ(std::string(s.bytes), r.expected) << r.typed;
    }
}

TEST(DirSlot, FullSlotLosesItsLastCharacterNotItsNul) {
    Slot s(std::string(dir_slot_size - 1, 'A'));
    complete_drive_form(s.bytes);
    EXPECT_EQ(std::string(s.bytes), "\\" + std::string(dir_slot_size - 2, 'A'));
}

TEST(DirSlot, DirectoryPartAndShownPath) {
    struct Row {
        std::string slot, directory, shown, target;
    };
    const Row rows[] = {
        {padded("C:\\DATA\\NEW  ;second book"), "C:\\DATA\\NEW", "C:\\DATA\\NEW", "C:\\DATA\\NEW"},
        {padded("C:\\DATA\\NEW;x"), "C:\\DATA\\NEW", "C:\\DATA\\NEW;x", "C:\\DATA\\NEW;x"},
        {padded("\\BOOKS"), "\\BOOKS", "\\BOOKS", "\\BOOKS"},
        {padded("BOOKS  ;no drive"), "BOOKS", "BOOKS", "\\BOOKS"},
        {padded("C:\\A B\\C"), "C:\\A B\\C", "C:\\A B\\C", "C:\\A B\\C"},
        {std::string(69, 'X'), std::string(69, 'X'), std::string(69, 'X'), "\\" + std::string(69, 'X')},
    };
    for (const Row& r : rows) {
        Slot s(r.slot);
        EXPECT_EQ(directory_part(s.bytes), r.directory) << r.slot;
        EXPECT_EQ(shown_path(s.bytes), r.shown) << r.slot;
        EXPECT_EQ(creation_target(s.bytes), r.target) << r.slot;
    }
    // Never read past the 69 characters of a slot without its NUL.
    char unterminated[dir_slot_size * 2];
    std::memset(unterminated, 'Q', sizeof unterminated);
    EXPECT_EQ(directory_part(unterminated).size(), 69u);
    EXPECT_EQ(shown_path(unterminated).size(), 69u);
    EXPECT_EQ(cut_at_double_blank("C:\\A  B  C"), "C:\\A");
}

TEST(DirSlot, EmptySlots) {
    EXPECT_TRUE(slot_is_empty(Slot(padded("")).bytes));
    EXPECT_TRUE(slot_is_empty(Slot(" C:\\X").bytes));
    EXPECT_TRUE(slot_is_empty(Slot("").bytes));
    EXPECT_FALSE(slot_is_empty(Slot("C:\\X").bytes));
}

TEST(DirSlot, LevelsAreMadeFromTheShortest) {
    struct Row {
        std::string target;
        std::vector<std::string> levels;
    };
    const Row rows[] = {
        {"C:\\A\\B", {"C:\\A", "C:\\A\\B"}},
        {"\\A\\B", {"\\A", "\\A\\B"}},
        {"C:\\DATA\\NEW", {"C:\\DATA", "C:\\DATA\\NEW"}},
        {"C:\\A", {"C:\\A"}},
        {"\\A", {"\\A"}},
        {"C:\\A\\", {"C:\\A", "C:\\A\\"}},
        {"C:ACCOUNT", {}},  // without a backslash nothing is made
        {"C:\\A\\\\B", {"C:\\A", "C:\\A\\", "C:\\A\\\\B"}},
    };
    for (const Row& r : rows) EXPECT_EQ(creation_levels(r.target), r.levels) << r.target;
}

TEST(DirSlot, CommitBlanksStaleAndUnprintableBytes) {
    // An edit of a long path to a short one: the older characters after the NUL go.
    Slot edited("C:\\NEW", 'Z');
    commit_slot(edited.bytes);
    EXPECT_EQ(std::string(edited.bytes), "C:\\NEW" + std::string(63, ' '));
    EXPECT_EQ(edited.bytes[69], '\0');

    Slot odd("C:\\A\tB\x80\x7F\x1F" + std::string(60, ' '));
    odd.bytes[69] = 'X';
    commit_slot(odd.bytes);
    EXPECT_EQ(std::string(odd.bytes, 69), "C:\\A B \x7F " + std::string(60, ' '));
    EXPECT_EQ(odd.bytes[69], '\0');
}

}  // namespace
