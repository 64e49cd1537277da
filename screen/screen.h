// The screen and input library's shared ground: screen types, key codes,
// frame styles, the library-wide variables (fixed attributes, active colour
// set, mouse words, save buffer, current item) and the text-screen, keyboard
// and mouse primitives everything else draws and reads through.
//
// Positions are 1-based (row 1-25, column 1-80) and nothing clips: text that
// runs past column 80 goes on in the next row. An attribute word carries the
// attribute byte in its high byte; operations OR a background word and a
// foreground word.
#pragma once

#include <cstdint>

using cell = std::uint16_t;
using attr_word = std::uint16_t;

// ---- key codes: a character, or 0x200 + the BIOS scan code ------------------
constexpr int key_backspace = 8;
constexpr int key_tab = 9;
constexpr int key_enter = 13;
constexpr int key_esc = 27;
constexpr int key_shift_tab = 0x20F;
constexpr int key_alt_h = 0x223;
constexpr int key_alt_x = 0x22D;
constexpr int key_f1 = 0x23B;  // F1 to F10: 0x23B to 0x244
constexpr int key_f2 = 0x23C;
constexpr int key_f3 = 0x23D;
constexpr int key_f7 = 0x241;
constexpr int key_f10 = 0x244;
constexpr int key_home = 0x247;
constexpr int key_up = 0x248;
constexpr int key_pgup = 0x249;
constexpr int key_left = 0x24B;
constexpr int key_right = 0x24D;
constexpr int key_end = 0x24F;
constexpr int key_down = 0x250;
constexpr int key_pgdn = 0x251;
constexpr int key_ins = 0x252;
constexpr int key_del = 0x253;
constexpr int key_shift_f1 = 0x254;  // Shift-F1 to Shift-F10: 0x254 to 0x25D
constexpr int key_ctrl_f1 = 0x25E;   // Ctrl-F1 to Ctrl-F10: 0x25E to 0x267
constexpr int key_alt_f1 = 0x268;    // Alt-F1 to Alt-F10: 0x268 to 0x271

// ---- frame styles -------------------------------------------------------------
constexpr int frame_none = 0;
constexpr int frame_single = 1;
constexpr int frame_double = 2;
constexpr int frame_mixed = 3;  // double horizontal, single vertical

// ---- library-wide variables ------------------------------------------------------
// Segment of the text buffer: 0xB800 colour, 0xB000 monochrome (set by start-up).
extern std::uint16_t video_segment;

// The six fixed attributes, from the adapter (set_fixed_attributes).
extern attr_word hilite_back, hilite_fore, notice_back, error_frame_fore, error_text_fore, alert_back;

// The active colour set, filled once at start-up.
extern attr_word screen_bg, screen_fg, menu_bg, menu_fg, info_bg, info_fg, help_bg, help_fg;
extern attr_word label_fg, alert_fg;

// Mouse words, written by mouse_event_handler and cleared by take_click.
extern std::uint16_t mouse_present, mouse_buttons, mouse_x, mouse_y;

// One holder at a time: the pick list, the field editor or strike_enter_box.
extern cell screen_save_buffer[2000];

// 1-based number of the pick list's highlighted item.
extern int current_item;

// The one field of the settings the library reads, handed over by start-up
// so the library never sees the program's record; null means "not set".
extern const std::uint16_t* printer_port_setting;

// ---- text screen ----------------------------------------------------------------
// The cell at (row, column) of the text buffer.
cell& screen_cell(int row, int column);
void put_text(int row, int column, attr_word back, attr_word fore, const char* text);
void save_area(int top, int left, int bottom, int right, cell* buffer);
void restore_area(int top, int left, int bottom, int right, const cell* buffer);
void draw_box(int top, int left, int bottom, int right, attr_word back, int style, attr_word fore, int shadow);
void clear_screen();
void set_fixed_attributes();

// ---- keyboard, cursor, Num Lock -----------------------------------------------------
bool key_waiting();
int get_key();
// Takes every key that is waiting and gives the last one, or 0 when none was.
int last_waiting_key();
// Where a wait loop found nothing to do: lets the machine block until input.
void wait_for_input();
void set_cursor_visible(int on);
void move_cursor(int row, int column);
void set_num_lock(int on);

// ---- mouse -----------------------------------------------------------------------
void mouse_start();
void mouse_stop();
void mouse_show();
void mouse_hide();
void mouse_move_to(int row, int column);
// True with the clicked cell when the left button alone was pressed since the last take.
bool take_click(int& row, int& column);
void mouse_event_handler();

// ---- speaker and time ---------------------------------------------------------------
void beep(std::uint16_t duration_ms, std::uint16_t frequency);
void delay_ms(std::uint32_t milliseconds);
