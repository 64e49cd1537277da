// The library-wide variables: one instance each for the whole run.
#include "screen/screen.h"

std::uint16_t video_segment = 0xB800;

attr_word hilite_back, hilite_fore, notice_back, error_frame_fore, error_text_fore, alert_back;
attr_word screen_bg, screen_fg, menu_bg, menu_fg, info_bg, info_fg, help_bg, help_fg;
attr_word label_fg, alert_fg;

std::uint16_t mouse_present, mouse_buttons, mouse_x, mouse_y;

cell screen_save_buffer[2000];

int current_item;

const std::uint16_t* printer_port_setting = nullptr;
