// The account directories screen: its pieces, and the rules that read a
// directory slot (the directory to test, the path to show and make, the
// drive form completed after an edit, the blanks a commit leaves).
#pragma once

#include <string>
#include <vector>

constexpr int dir_slots = 15;
constexpr int dir_slot_size = 70;  // 69 characters and a NUL once committed
constexpr int dir_field_width = 60;

// Key code that ended the screen's last field or dialog; it drives the edit loop.
extern int last_key;

void draw_dirs_screen();
// F2: tests every slot's directory, offers to make the missing ones; sets last_key.
void verify_dirs();

// ---- slot rules ----------------------------------------------------------
// A slot that starts with a blank (or holds no text) is empty.
bool slot_is_empty(const char* slot);
// The text up to the first ";" among the first 69 characters, without trailing blanks.
std::string directory_part(const char* slot);
// The text up to its first pair of blanks.
std::string shown_path(const char* slot);
// Cut at the first pair of blanks.
std::string cut_at_double_blank(const std::string& text);
// C:ACCOUNT becomes C:\ACCOUNT, ACCOUNT becomes \ACCOUNT.
void complete_drive_form(char* slot);
// The path that F2 makes: the shown path, rooted when it names no drive.
std::string creation_target(const char* slot);
// The levels made one after another: C:\A\B gives C:\A and C:\A\B.
std::vector<std::string> creation_levels(const std::string& target);
// What a commit does to a slot: blanks after its text and for unprintable
// bytes, then the NUL at byte 69.
void commit_slot(char* slot);

// ---- the directories on disk, through the DOS drive mapping -----------------
bool dos_directory_exists(const std::string& dos_path);
// True when the directory was made.
bool make_dos_directory(const std::string& dos_path);
