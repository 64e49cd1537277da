// The Check Printing screen on the headless PC: code answers to the bytes of
// the record, the limits of a sequence, the cheque type, and the save on
// leaving the sub-menu.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "screen/screen.h"
#include "setup/checks.h"
#include "setup/screens.h"
#include "setup/tests/screen_fixture.h"

namespace {

// Item 5 only works if F1 to F5 have consecutive key codes.
constexpr int key_f5 = key_f1 + 4;  // accepts item 5 of the sub-menu, Exit

// Fixture for the Check Printing tests. Each test starts from the sample record, with the
// paper-sensor DISABLE codes pre-filled so it is visible whether a save replaces the whole field.
class ChecksTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        record = sample_record();
        // With every byte non-zero, a save that wrote only the typed codes would leave these bytes
        // behind and fail the 15-byte comparison.
        std::memset(record.sensor_off_codes, 0x41, sizeof record.sensor_off_codes);  // old codes, no NUL
        start_with(record);
    }

    // Each answer typed and ended with Enter (a full answer ends by itself).
    void answer(const std::vector<std::string>& answers) {
        for (const std::string& a : answers) {
            pc.type(a);
            // The code field is four characters wide. A four-character answer fills it and ends
            // it, so an added Enter would be taken by the next prompt. An empty string sends only
            // Enter, which ends the sequence.
            if (a.size() < 4) pc.key(key_enter);
        }
    }

    // Reads escape_sequence as a C string, so the result stops at its first zero byte.
    std::string sequence() const { return reinterpret_cast<const char*>(escape_sequence); }

    SettingsRecord record;
};

// Keeps all 15 bytes, zeros included, so the trailing zeros are part of what is compared.
std::string field(const std::uint8_t (&f)[15]) { return std::string(reinterpret_cast<const char*>(f), 15); }

TEST_F(ChecksTest, EscapeCodesAreStoredWithZerosAfterThem) {
    pc.key(key_down).key(key_enter);  // Printer Paper Sensor
    // "x1b" gives 0x1B, "D27" gives 27 (also 0x1B) and "A$" gives '$'. That makes three bytes, and
    // the empty answer then ends the sequence.
    answer({"x1b", "D27", "A$", ""});  // DISABLE codes, lower case typed
    pc.key(key_enter);                 // the notice
    answer({""});                      // ENABLE codes: none
    pc.key(key_enter).key(key_esc);
    EXPECT_TRUE(run(check_printing_screen));
    EXPECT_TRUE(pc.script_done());
    SettingsRecord saved = file_record();
    EXPECT_EQ(field(saved.sensor_off_codes), std::string("\x1B\x1B$") + std::string(12, '\0'));
    EXPECT_EQ(field(saved.sensor_on_codes), std::string(15, '\0'));
    // Nothing else changes.
    std::memcpy(saved.sensor_off_codes, record.sensor_off_codes, 30);
    EXPECT_TRUE(same(saved, record));
}

TEST_F(ChecksTest, PromptsAndTheCodeHelp) {
    pc.key(key_down).key(key_enter);
    answer({"X1B"});
    // run returns false when the script runs out while the screen still waits. The screen is
    // therefore left at the second prompt, which is why prompt 02 is drawn.
    EXPECT_FALSE(run(check_printing_screen));
    EXPECT_EQ(pc.text(15, 3, 36), " ON  Escape Character Code number 01");
    EXPECT_EQ(pc.text(15, 40, 4), "X1B ");
    EXPECT_EQ(pc.text(16, 3, 36), " ON  Escape Character Code number 02");
    EXPECT_TRUE(pc.screen_text().find("     Ex.    ESC = X1B (hex)  D27 (decimal) ") != std::string::npos);
    EXPECT_TRUE(pc.screen_text().find("  Please enter the Paper Sensor DISABLE codes from your manual ") !=
                std::string::npos);
}

TEST_F(ChecksTest, OffPromptsSayOff) {
    // The argument 0 labels the prompts OFF instead of ON.
    EXPECT_FALSE(run([] { read_escape_sequence(0); }));
    EXPECT_EQ(pc.text(15, 3, 36), " OFF Escape Character Code number 01");
}

TEST_F(ChecksTest, OptionCodesGoToTheirOwnFields) {
    for (int option : {1, 2}) {
        SCOPED_TRACE(option);
        start_with(record);
        // Option 1 gives key_f1 + 2, which is F3 (item 3). Option 2 gives F4 (item 4).
        pc.key(key_f1 + option + 1);  // item 3 or 4
        answer({"A1", ""});
        pc.key(key_enter);
        answer({"A2", ""});
        pc.key(key_enter).key(key_f5);  // Exit
        EXPECT_TRUE(run(check_printing_screen));
        EXPECT_TRUE(pc.script_done());
        SettingsRecord saved = file_record();
        const auto& on = option == 1 ? saved.opt1_on_codes : saved.opt2_on_codes;
        const auto& off = option == 1 ? saved.opt1_off_codes : saved.opt2_off_codes;
        EXPECT_EQ(field(on), "1" + std::string(14, '\0'));
        EXPECT_EQ(field(off), "2" + std::string(14, '\0'));
    }
}

TEST_F(ChecksTest, SequenceEndsAfterTheEleventhAnswer) {
    answer(std::vector<std::string>(11, "A1"));
    // Each "A1" adds the byte '1'. After eleven answers no further prompt is shown, so the script
    // is used up exactly.
    EXPECT_TRUE(run([] { read_escape_sequence(1); }));  // no twelfth prompt
    EXPECT_TRUE(pc.script_done());
    EXPECT_EQ(sequence(), std::string(11, '1'));
}

TEST_F(ChecksTest, SequenceEndsWhenFull) {
    // Three "ESC " answers take 12 bytes, and "A1" and "A2" add one byte each. That fills the
    // sequence at 14 bytes, and it ends without another prompt.
    answer({"ESC ", "ESC ", "ESC ", "A1", "A2"});
    EXPECT_TRUE(run([] { read_escape_sequence(1); }));
    EXPECT_TRUE(pc.script_done());
    EXPECT_EQ(sequence(), "ESC ESC ESC 12");
}

TEST_F(ChecksTest, AnswerThatDoesNotFitIsRefused) {
    // "LF" has no prefix, so the padded field "LF  " is kept as four bytes. 12 + 4 = 16 bytes does
    // not fit, so the answer is refused.
    answer({"ESC ", "ESC ", "ESC ", "LF"});
    EXPECT_FALSE(run([] { read_escape_sequence(1); }));
    EXPECT_TRUE(pc.screen_text().find("The escape sequence is full") != std::string::npos) << pc.screen_text();

    start_with(record);
    answer({"ESC ", "ESC ", "ESC ", "LF"});
    // Dismissing the error box ends the sequence, and the 12 bytes already read are kept.
    pc.key(key_esc);  // the error box
    EXPECT_TRUE(run([] { read_escape_sequence(1); }));
    EXPECT_TRUE(pc.script_done());
    EXPECT_EQ(sequence(), "ESC ESC ESC ");
}

TEST_F(ChecksTest, EscOnAnUntouchedAnswerEndsTheSequence) {
    // "D65" gives 65, 'A'. Esc on the next, empty answer ends the sequence.
    pc.type("D65").key(key_enter).key(key_esc);
    EXPECT_TRUE(run([] { read_escape_sequence(1); }));
    EXPECT_EQ(sequence(), "A");
}

TEST_F(ChecksTest, CheckTypeFromTheFirstLetter) {
    struct Row {
        std::vector<int> keys;
        int type;
    };
    const std::vector<Row> rows = {
        {{'a', key_enter}, 1}, {{'k', key_esc}, 11}, {{'L', key_enter}, 0},
        {{'5', key_enter}, 0}, {{key_enter}, 0},     {{key_esc}, 0},
        {{'b', 'x', 'y', 'z'}, 2},  // full: the field ends by itself
    };
    for (const Row& r : rows) {
        // Setting 7 first shows that rows expecting 0 really overwrite the type rather than leave
        // it as it was.
        settings.chk_type = 7;
        for (int k : r.keys) pc.key(k);
        EXPECT_TRUE(run(ask_check_type));
        EXPECT_TRUE(pc.script_done());
        EXPECT_EQ(settings.chk_type, r.type) << r.keys.front();
    }
    EXPECT_EQ(pc.text(6, 3, 17), "Check Type [A-K] ");
}

TEST_F(ChecksTest, LeavingByEscOrExitSavesTheRecord) {
    for (int leave : {key_esc, key_f5}) {
        SCOPED_TRACE(leave);
        start_with(record);
        // F1 picks item 1 and 'c' sets type 3. Leaving by either key must then write that record
        // to the file.
        pc.keys({key_f1, 'c', key_enter, leave});
        EXPECT_TRUE(run(check_printing_screen));
        SettingsRecord want = record;
        want.chk_type = 3;
        EXPECT_TRUE(same(file_record(), want));
    }
}

TEST_F(ChecksTest, MenuKeepsTheHighlightedItemBetweenPasses) {
    // Two Downs from item 1 highlight item 3. Alt-H is handed back, so the menu is drawn again
    // with that item still current.
    pc.keys({key_down, key_down, key_alt_h});  // a key handed back: the menu again
    EXPECT_FALSE(run(check_printing_screen));
    EXPECT_EQ(current_item, 3);
    EXPECT_TRUE(pc.screen_text().find("   Printer Option Code 1 ") != std::string::npos);
}

}  // namespace
