// File banners: the current directory first, then PATH, host paths
// shortened to stay on their row, and nothing when the file is nowhere.
#include "screen/banner.h"

#include <string>

#include "screen_fixture.h"

namespace {

using screen_test::ScratchDir;
using screen_test::ScreenTest;
using screen_test::write_file;

// dir is where each test's files go and is the current directory; dir.cwd() gives its absolute
// path as the banners show it.
class Banner : public ScreenTest {
protected:
    ScratchDir dir;
    // The row's text from `column` to the end, trailing backdrop cut.
    std::string banner(int row, int column) const {
        // Reads 81 - column cells, the rest of the row through column 80; the backdrop is dots, so
        // trailing dots are cells the banner left untouched.
        std::string s = pc.text(row, column, 81 - column);
        s.erase(s.find_last_not_of('.') + 1);
        return s;
    }
};

TEST_F(Banner, FileInTheCurrentDirectory) {
    write_file(dir.path() / "setup.dbt", "x");
    ::setenv("PATH", "/usr/bin:/bin", 1);
    file_banner(20, 1, 0x1000, 0x0F00, "setup.dbt");
    // Angle brackets and three blanks mark a current-directory find; attribute 0x1F is the high
    // bytes of 0x1000 and 0x0F00 ORed, and an untouched row 21 shows the text did not run on.
    EXPECT_EQ(banner(20, 1), "< File =   " + dir.cwd() + "/setup.dbt >");
    EXPECT_EQ(pc.attr(20, 1), 0x1F);
    EXPECT_EQ(pc.row_text(21), std::string(80, '.'));
}

TEST_F(Banner, CurrentDirectoryWinsOverPath) {
    std::filesystem::create_directory(dir.path() / "pkg");
    write_file(dir.path() / "pkg" / "setup.dbt", "x");
    // The file here is SETUP.DBT, yet the current-directory find wins over PATH and spells the
    // name as it was asked for.
    write_file(dir.path() / "SETUP.DBT", "x");
    ::setenv("PATH", (dir.cwd() + "/pkg").c_str(), 1);
    file_banner(20, 1, 0, 0x0700, "setup.dbt");
    EXPECT_EQ(banner(20, 1), "< File =   " + dir.cwd() + "/setup.dbt >");
}

TEST_F(Banner, FileAlongPathShowsItsHostPath) {
    std::filesystem::create_directory(dir.path() / "a");
    std::filesystem::create_directory(dir.path() / "b");
    write_file(dir.path() / "b" / "SETUP.DBT", "x");
    ::setenv("PATH", ("/nonexistent::" + dir.cwd() + "/a:" + dir.cwd() + "/b").c_str(), 1);
    file_banner(20, 1, 0, 0x0700, "setup.dbt");
    EXPECT_EQ(banner(20, 1), "[ File = " + dir.cwd() + "/b/SETUP.DBT ]");
    // The program's own search lands on the same file.
    EXPECT_EQ(pc.search_path("setup.dbt"), dir.cwd() + "/b/SETUP.DBT");
}

TEST_F(Banner, ExactCaseWinsAsInTheProgramsSearch) {
    std::filesystem::create_directory(dir.path() / "b");
    write_file(dir.path() / "b" / "SETUP.DBT", "x");
    write_file(dir.path() / "b" / "setup.dbt", "x");
    ::setenv("PATH", "b", 1);
    file_banner(20, 1, 0, 0x0700, "setup.dbt");
    EXPECT_EQ(banner(20, 1), "[ File = " + pc.search_path("setup.dbt") + " ]");
    EXPECT_EQ(banner(20, 1), "[ File = " + dir.cwd() + "/b/setup.dbt ]");  // relative entries made absolute
}

TEST_F(Banner, NowhereLeavesTheRow) {
    ::setenv("PATH", "/nonexistent", 1);
    // Nothing is drawn when the file is not found, whether PATH names only a missing directory or
    // is unset.
    file_banner(20, 35, 0, 0x0700, "setup.dbt");
    ::unsetenv("PATH");
    file_banner(20, 35, 0, 0x0700, "setup.dbt");
    EXPECT_EQ(pc.row_text(20), std::string(80, '.'));
}

TEST_F(Banner, EntriesPastTheTwentiethAreIgnored) {
    std::filesystem::create_directory(dir.path() / "late");
    write_file(dir.path() / "late" / "setup.dbt", "x");
    std::string path;
    // Twenty misses push late to the twenty-first entry, past the last one searched; with nineteen
    // it is the twentieth and is found.
    for (int i = 0; i < 20; ++i) path += "/nonexistent" + std::to_string(i) + ":";
    ::setenv("PATH", (path + "late").c_str(), 1);
    file_banner(20, 1, 0, 0x0700, "setup.dbt");
    EXPECT_EQ(pc.row_text(20), std::string(80, '.'));
    // The twentieth entry still counts.
    path.clear();
    for (int i = 0; i < 19; ++i) path += "/nonexistent" + std::to_string(i) + ":";
    ::setenv("PATH", (path + "late").c_str(), 1);
    file_banner(20, 1, 0, 0x0700, "setup.dbt");
    EXPECT_EQ(banner(20, 1), "[ File = " + dir.cwd() + "/late/setup.dbt ]");
}

TEST_F(Banner, LongPathsAreShortenedInTheMiddle) {
    const std::string deep = "a_rather_long_directory_name/another_long_directory_name";
    std::filesystem::create_directories(dir.path() / deep);
    write_file(dir.path() / deep / "setup.dbt", "x");
    ::setenv("PATH", (dir.cwd() + "/" + deep).c_str(), 1);
    // From column 35 the banner may use columns 35 to 79, 45 cells; it keeps the opening, the
    // path's first five characters, an ellipsis, and the name with the closing bracket.
    file_banner(20, 35, 0, 0x0700, "setup.dbt");
    const std::string shown = banner(20, 35);
    ASSERT_EQ(shown.size(), 45u);  // up to column 79: column 80 is the frame's
    EXPECT_EQ(shown.substr(0, 9), "[ File = ");
    EXPECT_EQ(shown.substr(9, 5), dir.cwd().substr(0, 5));
    EXPECT_NE(shown.find("..."), std::string::npos);
    EXPECT_EQ(shown.substr(shown.size() - 12), "/setup.dbt ]");
    EXPECT_EQ(pc.row_text(21), std::string(80, '.'));
}

TEST_F(Banner, CurrentDirectoryBannerIsShortenedToo) {
    const std::string deep = "a_rather_long_directory_name/another_long_directory_name";
    std::filesystem::create_directories(dir.path() / deep);
    std::filesystem::current_path(dir.path() / deep);
    cwd_file_banner(20, 35, 0, 0x0700, "setup.dbt");
    const std::string shown = banner(20, 35);
    ASSERT_EQ(shown.size(), 45u);
    EXPECT_EQ(shown.substr(0, 12), "< File =   /");
    EXPECT_NE(shown.find("..."), std::string::npos);
    EXPECT_EQ(shown.substr(shown.size() - 12), "/setup.dbt >");
    EXPECT_EQ(pc.row_text(21), std::string(80, '.'));
}

TEST_F(Banner, RootDirectoryHasOneSeparator) {
    // At the root the directory and the name are joined by one slash, not two.
    std::filesystem::current_path("/");
    cwd_file_banner(20, 35, 0, 0x0700, "setup.dbt");
    EXPECT_EQ(banner(20, 35), "< File =   /setup.dbt >");
}

TEST_F(Banner, BannerNearTheRowsEndIsCut) {
    cwd_file_banner(20, 75, 0, 0x0700, "setup.dbt");
    // From column 75 only columns 75 to 79 take text, so "< Fil" is kept and column 80 stays
    // backdrop.
    EXPECT_EQ(pc.text(20, 75, 6), "< Fil.");
    EXPECT_EQ(pc.row_text(21), std::string(80, '.'));
}

// Where there is little room, the middle of the path goes and the name stays.
TEST_F(Banner, ShortenedBannerKeepsTheNameAndTheFramesEdge) {
    const std::string deep = "a_rather_long_directory_name/another_long_directory_name";
    std::filesystem::create_directories(dir.path() / deep);
    std::filesystem::current_path(dir.path() / deep);
    // (column, how the banner ends): from column 50 an even split would cut into the name.
    for (auto [column, ending] : {std::pair{35, "..._name/setup.dbt >"}, std::pair{50, ".../setup.dbt >"}}) {
        SCOPED_TRACE(column);
        pc.fill(0x1FBA);  // a frame's right edge in every cell
        cwd_file_banner(20, column, 0, 0x0700, "setup.dbt");
        const std::string shown = pc.text(20, column, 80 - column);
        EXPECT_EQ(shown.substr(0, 12), "< File =   /") << shown;
        const std::string end = ending;
        EXPECT_EQ(shown.substr(shown.size() - end.size()), end) << shown;
        EXPECT_EQ(pc.cell(20, 80), 0x1FBA);
    }
    // From column 1 there is no frame to keep: the banner may use column 80.
    pc.fill(0x1FBA);
    cwd_file_banner(20, 1, 0, 0x0700, "setup.dbt");
    // Columns 78 to 80 hold the end of the banner, writing over the frame cell.
    EXPECT_EQ(pc.text(20, 78, 3), "t >");
}

}  // namespace
