// The Colours screen: the four colour pairs of the settings record, set in
// four stages that form a ring (BACKGROUND, MENUS, BOXES, HELP). Each of 25
// function-key combinations stands for one fixed pair, shown as a legend of
// sample boxes in the lower half of the screen; a key stores its pair at once
// and the target is redrawn in it. The running program keeps its start-up
// colours, so the new ones apply from the next start. A click on a sample box
// acts as its key, for the keys a terminal keeps for itself (PuTTY sends F1
// for Ctrl-F1, a Linux console nothing).
#include "setup/colours.h"

#include <cstdint>

#include "screen/boxes.h"
#include "screen/screen.h"
#include "setup/screens.h"
#include "setup/settings.h"

namespace {

// The prompt blinks in bright white on the candidate background.
constexpr attr_word prompt_fore = 0x8F00;

// The three rows of the legend, with the labels drawn into each sample box.
struct LegendRow {
    int first_key;      // index into colour_keys
    int count;
    int top;            // the box spans top to top + 2
    const char* shift;  // on the top border, or null
    int label_row;
};
constexpr LegendRow legend_rows[] = {
    {0, 9, 14, nullptr, 15},
    {9, 9, 18, "SH", 19},
    {18, 7, 22, "CT", 23},
};

// One stage of the ring: the record pair it sets and where its parts are drawn.
struct Stage {
    std::uint16_t SettingsRecord::*back;
    std::uint16_t SettingsRecord::*fore;
    int top, left, bottom, right;
    int shadow;
    struct Text {
        int row, column;
        const char* text;
    } titles[2];  // the second one has a null text when the title is one line
    Text prompt;
};

constexpr Stage stages[] = {
    {&SettingsRecord::screen_bg, &SettingsRecord::screen_fg, 1, 1, 13, 80, 0,
     {{2, 20, "Color for BACKGROUND DISPLAY"}, {0, 0, nullptr}}, {2, 50, "Select BACKGROUND"}},
    {&SettingsRecord::menu_bg, &SettingsRecord::menu_fg, 3, 3, 12, 20, 1,
     {{6, 4, "Color for MENUS"}, {0, 0, nullptr}}, {7, 5, "Select MENUS"}},
    {&SettingsRecord::info_bg, &SettingsRecord::info_fg, 3, 26, 12, 43, 1,
     {{6, 27, "   Color for "}, {7, 27, "  Info Boxes "}}, {8, 28, "Select BOXES"}},
    {&SettingsRecord::help_bg, &SettingsRecord::help_fg, 3, 48, 12, 65, 1,
     {{6, 49, "   Color for "}, {7, 49, "  HELP Boxes "}}, {8, 50, "Select HELP"}},
};
constexpr int background_stage = 0;
constexpr int help_stage = 3;
constexpr int stage_count = 4;

void draw_titles(const Stage& stage, attr_word back, attr_word fore) {
    for (const auto& title : stage.titles)
        if (title.text != nullptr) put_text(title.row, title.column, back, fore, title.text);
}

// Blanks the prompts no later pass covers: BACKGROUND's stands outside every
// sample box, and HELP's is the last before the screen is left.
void remove_prompt(int stage) {
    if (stage == background_stage)
        put_text(2, 50, settings.screen_bg, settings.screen_bg, "                  ");
    else if (stage == help_stage)
        put_text(8, 50, settings.help_bg, settings.help_bg, "           ");
}

// The next key, or the key of a sample box clicked; other clicks do nothing.
int key_or_sample_click() {
    for (;;) {
        if (key_waiting()) return get_key();
        int row, column;
        if (take_click(row, column)) {
            if (const int key = legend_key_at(row, column)) return key;
            continue;
        }
        wait_for_input();
    }
}

// Runs one stage; returns +1 to go forwards, -1 to go backwards.
int run_stage(int index) {
    const Stage& stage = stages[index];
    // The candidate pair: what is shown for the stage being set.
    attr_word candidate_back = settings.*stage.back;
    attr_word candidate_fore = settings.*stage.fore;
    for (;;) {
        draw_box(stage.top, stage.left, stage.bottom, stage.right, candidate_back, frame_mixed, candidate_fore,
                 stage.shadow);
        draw_titles(stage, candidate_back, candidate_fore);
        draw_target_samples();
        put_text(stage.prompt.row, stage.prompt.column, candidate_back, prompt_fore, stage.prompt.text);

        int k = colour_key(candidate_fore);
        if (k == key_tab) k = key_enter;
        if (k == key_shift_tab) k = key_up;
        if (k == key_up || k == key_enter) {
            remove_prompt(index);
            return k == key_enter ? 1 : -1;
        }
        if (k == -1) {
            candidate_back = settings.*stage.back;
            candidate_fore = settings.*stage.fore;
            continue;
        }
        candidate_back = static_cast<attr_word>(k);
        settings.*stage.back = candidate_back;
        settings.*stage.fore = candidate_fore;
    }
}

}  // namespace

const ColourKey* find_colour_key(int code) {
    for (const auto& key : colour_keys)
        if (key.code == code) return &key;
    return nullptr;
}

int legend_key_at(int row, int column) {
    for (const auto& legend : legend_rows) {
        if (row < legend.top || row > legend.top + 2 || column < 2) continue;
        const int i = (column - 2) / 6;
        if (i < legend.count && column <= 2 + 6 * i + 3) return colour_keys[legend.first_key + i].code;
    }
    return 0;
}

int colour_key(attr_word& fore) {
    const int k = key_or_sample_click();
    if (k == key_tab || k == key_enter || k == key_shift_tab || k == key_up) return k;
    const ColourKey* key = find_colour_key(k);
    if (key == nullptr) return -1;
    fore = key->fore;
    return key->back;
}

void draw_colour_legend() {
    static const char* const digits[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9"};
    for (const auto& row : legend_rows) {
        for (int i = 0; i < row.count; ++i) {
            const ColourKey& key = colour_keys[row.first_key + i];
            const int x = 2 + 6 * i;
            draw_box(row.top, x, row.top + 2, x + 3, key.back, frame_mixed, key.fore, 0);
            if (row.shift != nullptr) put_text(row.top, x + 1, key.back, key.fore, row.shift);
            put_text(row.label_row, x + 1, key.back, key.fore, digits[i]);
        }
    }
}

void draw_target_samples() {
    for (int i = background_stage + 1; i < stage_count; ++i) {
        const Stage& stage = stages[i];
        const attr_word back = settings.*stage.back;
        const attr_word fore = settings.*stage.fore;
        draw_box(stage.top, stage.left, stage.bottom, stage.right, back, frame_mixed, fore, stage.shadow);
        draw_titles(stage, back, fore);
    }
}

void colours_screen() {
    draw_box(1, 1, 25, 80, screen_bg, frame_none, screen_fg, 0);
    draw_colour_legend();

    // Forwards off the HELP stage leaves the screen; backwards off BACKGROUND wraps to HELP.
    int stage = background_stage;
    while (stage < stage_count) {
        stage += run_stage(stage);
        if (stage < 0) stage = help_stage;
    }

    save_settings();
    strike_enter_box(20, 45);
}
