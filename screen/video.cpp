// Text output straight into the text buffer: text, rectangles saved and
// restored, framed boxes with their shadow, and the fixed attributes.
#include "platform/pc.h"
#include "screen/screen.h"

namespace {
// Frame characters per style: top-left, horizontal, top-right, vertical, bottom-left, bottom-right.
constexpr unsigned char frames[4][6] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
    {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9},
    {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC},
    {0xD5, 0xCD, 0xB8, 0xB3, 0xD4, 0xBE},
};

cell make_cell(attr_word back, attr_word fore, unsigned char ch) {
    return static_cast<cell>(((back | fore) & 0xFF00) | ch);
}

// The pointer is hidden while cells change, so its image is neither saved nor overwritten.
struct PointerHidden {
    PointerHidden() { mouse_hide(); }
    ~PointerHidden() { mouse_show(); }
};
}  // namespace

cell& screen_cell(int row, int column) {
    // The byte offset is a 16-bit offset into the segment, as on the PC.
    unsigned offset = static_cast<unsigned>((row - 1) * 160 + (column - 1) * 2) & 0xFFFFu;
    return platform::pc().video_memory()[offset >> 1];
}

void put_text(int row, int column, attr_word back, attr_word fore, const char* text) {
    if (text == nullptr || *text == '\0') return;
    PointerHidden hidden;
    for (int i = 0; text[i] != '\0'; ++i)
        screen_cell(row, column + i) = make_cell(back, fore, static_cast<unsigned char>(text[i]));
}

void save_area(int top, int left, int bottom, int right, cell* buffer) {
    PointerHidden hidden;
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) *buffer++ = screen_cell(r, c);
}

void restore_area(int top, int left, int bottom, int right, const cell* buffer) {
    PointerHidden hidden;
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) screen_cell(r, c) = *buffer++;
}

void draw_box(int top, int left, int bottom, int right, attr_word back, int style, attr_word fore, int shadow) {
    const unsigned char* f = frames[style & 3];
    PointerHidden hidden;
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
            unsigned char ch;
            if (r == top) ch = c == left ? f[0] : c == right ? f[2] : f[1];
            else if (r == bottom) ch = c == left ? f[4] : c == right ? f[5] : f[1];
            else ch = (c == left || c == right) ? f[3] : 0;
            screen_cell(r, c) = make_cell(back, fore, ch);
        }
    }
    if (shadow == 1) {
        for (int r = top + 1; r <= bottom; ++r) {
            screen_cell(r, right + 1) = 0;
            screen_cell(r, right + 2) = 0;
        }
        for (int c = left + 2; c <= right + 2; ++c) screen_cell(bottom + 1, c) = 0;
    }
}

void clear_screen() { draw_box(1, 1, 25, 80, 0, 0, 0, 0); }

void set_fixed_attributes() {
    const bool colour = video_segment == 0xB800;
    hilite_back = colour ? 0x7000 : 0x0000;
    hilite_fore = colour ? 0x0400 : 0x0700;
    notice_back = colour ? 0x2000 : 0x0000;
    error_frame_fore = colour ? 0x0200 : 0x0000;
    error_text_fore = colour ? 0x0100 : 0x0000;
    alert_back = colour ? 0x4000 : 0x7000;
}
