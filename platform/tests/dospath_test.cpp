// The DOS-path mapping: parsing, drive directories from the environment, the
// current drive, and host paths looked up in a real directory tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/dospath.h"

namespace fs = std::filesystem;
using platform::EnvLookup;

namespace {

EnvLookup env_of(std::map<std::string, std::string> vars) {
    auto shared = std::make_shared<std::map<std::string, std::string>>(std::move(vars));
    return [shared](const char* name) -> const char* {
        auto it = shared->find(name);
        return it == shared->end() ? nullptr : it->second.c_str();
    };
}

TEST(DosPath, ParsesDriveRootAndComponents) {
    struct Row {
        const char* text;
        char drive;
        bool rooted;
        std::vector<std::string> parts;
    };
    const Row rows[] = {
        {"C:\\ACCOUNT\\CHECK1", 'C', true, {"ACCOUNT", "CHECK1"}},
        {"c:account", 'C', false, {"account"}},
        {"\\DATA//NEW\\", 0, true, {"DATA", "NEW"}},
        {"/data/new", 0, true, {"data", "new"}},
        {"ACCOUNT", 0, false, {"ACCOUNT"}},
        {"D:", 'D', false, {}},
        {"", 0, false, {}},
    };
    for (const Row& r : rows) {
        platform::DosPath p = platform::parse_dos_path(r.text);
        EXPECT_EQ(p.drive, r.drive) << r.text;
        EXPECT_EQ(p.rooted, r.rooted) << r.text;
        EXPECT_EQ(p.parts, r.parts) << r.text;
    }
}

TEST(DosPath, DriveDirectoriesComeFromTheEnvironment) {
    struct Row {
        std::map<std::string, std::string> env;
        char drive;
        const char* expected;
    };
    const Row rows[] = {
        {{}, 'C', "/"},                                  // nothing set: C is the host root
        {{}, 'c', "/"},
        {{}, 'D', ""},                                   // a drive without mapping does not exist
        {{{"DOSDRIVE_D", "/srv/d"}}, 'C', ""},           // once any drive is mapped, C needs its own
        {{{"DOSDRIVE_D", "/srv/d"}}, 'D', "/srv/d"},
        {{{"DOSDRIVE_C", "/srv/c"}}, 'C', "/srv/c"},
        {{{"DOSDRIVE_C", ""}}, 'C', "/"},                // an empty value maps nothing
        {{}, '1', ""},
    };
    for (const Row& r : rows) EXPECT_EQ(platform::drive_directory(r.drive, env_of(r.env)), r.expected) << r.drive;
}

class DosTree : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::canonical(fs::temp_directory_path()) /
               ("dospath-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        for (const char* d : {"c/Data/Old", "c/sub/deeper", "c/ab", "c/AB", "d/Books"}) fs::create_directories(root / d);
        env = env_of({{"DOSDRIVE_C", (root / "c").string()}, {"DOSDRIVE_D", (root / "d").string()}});
    }
    void TearDown() override { fs::remove_all(root); }
    std::string at(const char* rel) const { return (root / rel).string(); }

    fs::path root;
    EnvLookup env;
};

TEST_F(DosTree, CurrentDriveIsTheMappingThatHoldsTheDirectory) {
    EXPECT_EQ(platform::current_drive(at("c/sub/deeper"), env), 'C');
    EXPECT_EQ(platform::current_drive(at("d"), env), 'D');
    EXPECT_EQ(platform::current_drive(root.string(), env), 'C');  // none holds it
    EXPECT_EQ(platform::current_drive(at("cc"), env), 'C');
    // Nested mappings: the deepest wins.
    EnvLookup nested = env_of({{"DOSDRIVE_C", at("c")}, {"DOSDRIVE_E", at("c/sub")}});
    EXPECT_EQ(platform::current_drive(at("c/sub/deeper"), nested), 'E');
    EXPECT_EQ(platform::current_drive(at("c/Data"), nested), 'C');
}

TEST_F(DosTree, HostPathsLookComponentsUpWithoutCase) {
    struct Row {
        const char* dos;
        const char* cwd;  // below root
        std::string expected;
    };
    const Row rows[] = {
        {"C:\\DATA\\NEW", "c", at("c/Data/NEW")},
        {"c:\\data\\old", "c", at("c/Data/Old")},
        {"C:/DATA/old\\", "c", at("c/Data/Old")},
        {"C:\\NOPE\\DATA", "c", at("c/NOPE/DATA")},  // after a missing level, as typed
        {"C:\\", "d", at("c")},
        {"C:", "d", at("c")},                           // another drive: from its root
        {"D:BOOKS", "c/sub", at("d/Books")},
        {"\\DATA", "c/sub", at("c/Data")},               // no drive: the current one
        {"DEEPER", "c/sub", at("c/sub/deeper")},         // not rooted: from the current directory
        {"C:DEEPER", "c/sub", at("c/sub/deeper")},
        {"..\\DATA", "c/sub", at("c/Data")},
        {"C:\\DATA\\.\\..\\SUB", "c", at("c/sub")},
        {"\\BOOKS", "d", at("d/Books")},
        {"C:\\ab", "c", at("c/ab")},                     // exact case wins
        {"C:\\Ab", "c", at("c/AB")},                     // else the first by name
        {"C:\\..", "c", ""},                             // above the root
        {"D:..\\X", "c", ""},
        {"E:\\DATA", "c", ""},                           // no such drive
    };
    for (const Row& r : rows) EXPECT_EQ(platform::host_path(r.dos, at(r.cwd), env), r.expected) << r.dos;
}

TEST_F(DosTree, WithoutMappingsDriveCIsTheHostRoot) {
    std::string dos = "C:" + at("c/data/old");
    for (char& ch : dos)
        if (ch == '/') ch = '\\';
    EXPECT_EQ(platform::host_path(dos, "/", env_of({})), at("c/Data/Old"));
    EXPECT_EQ(platform::host_path("D:\\X", "/", env_of({})), "");
}

}  // namespace
