// The qorder program end to end: edge cases of the copy and the sort as a
// table, argument checks, every failure with its report and status, and a
// run that fails each file call in turn.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "sorter/block_cache.h"
#include "sorter/files.h"
#include "sorter/qorder.h"
#include "support.h"

namespace {

using namespace sorter_test;

// Records tagged 'A', 'B', ... with the given value keys (mode 3).
Bytes by_value(std::initializer_list<int> keys) {
  Bytes file;
  char tag = 'A';
  for (int v : keys) file += record({"", "", 0, static_cast<std::int16_t>(v), tag++});
  return file;
}

TEST(QorderEdges, Table) {
  const struct {
    const char* what;
    std::string name;
    std::string mode;
    Bytes file;
    std::string tags;  // expected order of the output's records
  } rows[] = {
      {"empty file", "other.dbb", "1", "", ""},
      {"two records, both leading", "other.dbb", "3", by_value({5, 1}), "AB"},
      {"one record, leading for tax.dbb", "tax.dbb", "3", by_value({5}), "A"},
      {"one sortable record stays", "other.dbb", "3", by_value({5, 4, 3}), "ABC"},
      {"two equal keys come out exchanged", "other.dbb", "3", by_value({0, 0, 7, 7}), "ABDC"},
      {"3 1 2", "other.dbb", "3", by_value({0, 0, 3, 1, 2}), "ABDEC"},
      {"2 1 2 1 after three exchanges", "other.dbb", "3", by_value({0, 0, 2, 1, 2, 1}), "ABFDCE"},
      {"negative values first", "monthly.dbb", "3", by_value({0, 3, -5, 32767, -32768, -1}), "AECFBD"},
      {"tax.dbb keeps one record", "tax.dbb", "3", by_value({9, 8, 7}), "ACB"},
      {"TAX.DBB keeps two", "TAX.DBB", "3", by_value({9, 8, 7, 6}), "ABDC"},
      {"a directory in front keeps two", "sub/tax.dbb", "3", by_value({9, 8, 7, 6}), "ABDC"},
      {"mode 2x sorts as mode 2", "monthly.dbb", "2x",
       record({"", "", 0, 0, 'A'}) + record({"zz", "", 0, 0, 'B'}) + record({"_z", "", 0, 0, 'C'}) +
           record({"Ab", "", 0, 0, 'D'}),
       "ACDB"},
      {"mode 4: Smith before Smithers whatever the numbers", "monthly.dbb", "4",
       record({"", "", 0, 0, 'A'}) + record({"", "Smithers", 1, 0, 'B'}) + record({"", "Smith", 65535, 0, 'C'}),
       "ACB"},
      {"mode 1: number first, then the texts", "monthly.dbb", "1",
       record({"", "", 0, 0, 'A'}) + record({"b", "a", 2, 0, 'B'}) + record({"a", "z", 2, 0, 'C'}) +
           record({"z", "z", 1, 0, 'D'}),
       "ADCB"},
      {"a trailing fragment is dropped", "other.dbb", "3", by_value({0, 0, 2, 1, 3}) + Bytes(60, 'x'), "ABDCE"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    mkdir((dir / "sub").c_str(), 0755);
    write_file(dir / row.name, row.file);
    Outcome run = run_qorder(dir.path(), {row.name, row.mode});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    Bytes sorted = read_file(dir / "sorted.dbb");
    EXPECT_EQ(sorted.size(), row.file.size() / 134 * 134);
    EXPECT_EQ(tags(sorted), row.tags);
  }
}

TEST(QorderArguments, RefusedWithUsageAndNothingCreated) {
  const std::vector<std::vector<std::string>> rows = {
      {}, {"reg.dbb"}, {"reg.dbb", ""}, {"reg.dbb", "0"}, {"reg.dbb", "5"}, {"reg.dbb", "8"}, {"reg.dbb", "a"},
      {"reg.dbb", " 1"}};
  for (const auto& args : rows) {
    SCOPED_TRACE(args.size() > 1 ? "mode '" + args[1] + "'" : std::to_string(args.size()) + " arguments");
    TempDir dir;
    write_file(dir / "reg.dbb", by_value({1, 2, 3}));
    Outcome run = run_qorder(dir.path(), args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.rfind("usage: qorder ", 0), 0u) << run.err;
    EXPECT_FALSE(exists(dir / "sorted.dbb"));
  }
}

TEST(QorderFailures, MissingRegisterFileLeavesEmptyCopy) {
  TempDir dir;
  write_file(dir / "sorted.dbb", by_value({1, 2}));
  Outcome run = run_qorder(dir.path(), {"missing.dbb", "1"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "qorder open argv[1]: No such file or directory\n");
  EXPECT_TRUE(exists(dir / "sorted.dbb"));
  EXPECT_EQ(read_file(dir / "sorted.dbb"), "");
}

TEST(QorderFailures, SortedDbbCannotBeCreated) {
  TempDir dir;
  Bytes file = by_value({0, 0, 3, 2, 1});
  write_file(dir / "reg.dbb", file);
  mkdir((dir / "sorted.dbb").c_str(), 0755);
  Outcome run = run_qorder(dir.path(), {"reg.dbb", "3"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "qorder open sorted.dbb: Is a directory\n");
  EXPECT_EQ(read_file(dir / "reg.dbb"), file);
}

// A directory opens for reading but holds no records: it is refused as a
// failed open, before "sorted.dbb" is created or emptied.
TEST(QorderFailures, RegisterFileThatIsADirectory) {
  for (bool earlier_copy : {false, true}) {
    SCOPED_TRACE(earlier_copy ? "with an earlier sorted.dbb" : "without sorted.dbb");
    TempDir dir;
    mkdir((dir / "reg.dbb").c_str(), 0755);
    const Bytes earlier = by_value({1, 2, 3});
    if (earlier_copy) write_file(dir / "sorted.dbb", earlier);
    Outcome run = run_qorder(dir.path(), {"reg.dbb", "1"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "qorder open argv[1]: Is a directory\n");
    EXPECT_EQ(exists(dir / "sorted.dbb"), earlier_copy);
    if (earlier_copy) {
      EXPECT_EQ(read_file(dir / "sorted.dbb"), earlier);
    }
  }
}

TEST(QorderFailures, WriteErrorOnAFullDevice) {
  TempDir dir;
  write_file(dir / "reg.dbb", by_value({0, 0, 3, 2, 1}));
  ASSERT_EQ(symlink("/dev/full", (dir / "sorted.dbb").c_str()), 0);
  Outcome run = run_qorder(dir.path(), {"reg.dbb", "3"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "qorder write sorted.dbb: No space left on device\n");
}

// A pipe gives what has been written so far: reads end anywhere, mostly
// inside a record. Every piece must be kept until its record is whole.
TEST(QorderStreams, RegisterFileThroughAPipeInIrregularPieces) {
  const Bytes file = seeded_records(40, 3000).substr(0, 3000 * 134) + "frag";
  std::signal(SIGPIPE, SIG_IGN);  // a sorter that stops reading fails the test, not the writer
  for (char mode : {'1', '3'}) {
    SCOPED_TRACE(std::string("mode ") + mode);
    TempDir dir;
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    fcntl(ends[1], F_SETPIPE_SZ, 4096);  // the sorter's reads stay small
    std::thread writer([&] {
      std::mt19937 rng(7);
      for (std::size_t at = 0; at < file.size();) {
        std::size_t piece = std::min<std::size_t>(1 + rng() % 700, file.size() - at);
        ssize_t n = write(ends[1], file.data() + at, piece);
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
      }
      close(ends[1]);
    });
    Outcome run = run_qorder(dir.path(), {"/dev/stdin", std::string(1, mode)}, ends[0]);
    close(ends[0]);
    writer.join();
    EXPECT_EQ(run.status, 0) << run.err;
    Bytes sorted = read_file(dir / "sorted.dbb");
    EXPECT_EQ(sorted.size(), 3000u * 134);
    EXPECT_TRUE(sorted == model_sorted(file, "/dev/stdin", mode));
  }
}

// The register file must never be emptied by the creation of its own copy.
TEST(QorderFailures, RegisterFileThatIsSortedDbbIsRefused) {
  const struct {
    const char* what;
    const char* name;
    int (*make)(const char*, const char*);
  } rows[] = {{"same name", "sorted.dbb", nullptr}, {"hard link", "reg.dbb", link}, {"symbolic link", "reg.dbb", symlink}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    Bytes file = by_value({0, 0, 3, 2, 1});
    write_file(dir / "sorted.dbb", file);
    if (row.make) {
      ASSERT_EQ(row.make((dir / "sorted.dbb").c_str(), (dir / row.name).c_str()), 0);
    }
    Outcome run = run_qorder(dir.path(), {row.name, "3"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "qorder: the register file is sorted.dbb\n");
    EXPECT_EQ(read_file(dir / "sorted.dbb"), file);
  }
}

// A running program cannot be opened for writing, even by root: the sorter
// must read its register file without asking for write access.
TEST(QorderFailures, RegisterFileWithoutWriteAccessIsSorted) {
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  ASSERT_LT(open(self.c_str(), O_RDWR), 0);
  ASSERT_EQ(errno, ETXTBSY);
  TempDir dir;
  Outcome run = run_qorder(dir.path(), {self, "2"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(read_file(dir / "sorted.dbb") == model_sorted(read_file(self), self, '2'));
}

// Runs the sorter in this process inside a temporary directory, with the
// file calls failing as the hook says.
class InProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
  }
  void TearDown() override {
    sorter::file_fault = nullptr;
    std::filesystem::current_path(old_);
  }
  int run(const char* name, const char* mode, std::string& err, const sorter::Limits& limits = {}) {
    const char* argv[] = {"qorder", name, mode, nullptr};
    std::FILE* f = std::tmpfile();
    int status = sorter::qorder(3, argv, f, limits);
    std::rewind(f);
    err.clear();
    for (int c; (c = std::fgetc(f)) != EOF;) err += static_cast<char>(c);
    std::fclose(f);
    return status;
  }
  TempDir dir_;
  std::filesystem::path old_;
};

// The two ways the sorter holds the records: the index of key ranks, here
// with its records placed in several regions, and the block cache alone.
const struct {
  const char* way;
  sorter::Limits limits;
} ways[] = {{"index", {.region_records = 1000}}, {"block cache", {.index_bytes = 0}}};

// Fails the 1st, 2nd, 3rd ... file call of a run until a run gets through:
// each failure must give status 1 with one report, and leave the register
// file as it was. The file spans several cache blocks and index regions.
TEST_F(InProcess, EveryFailedFileCallIsReported) {
  Bytes file;
  for (int n = 0; n < sorter::BlockCache::block_records * 5 / 2; ++n)
    file += record({"", "", 0, static_cast<std::int16_t>((n * 7919) % 1000), 'r'});
  write_file("reg.dbb", file);
  for (const auto& way : ways) {
    int calls_seen = 0;
    for (int fail_at = 1;; ++fail_at) {
      SCOPED_TRACE(std::string(way.way) + ", failing call " + std::to_string(fail_at));
      int calls = 0;
      sorter::file_fault = [&](sorter::FileCall) { return ++calls == fail_at ? EIO : 0; };
      std::string err;
      int status = run("reg.dbb", "3", err, way.limits);
      sorter::file_fault = nullptr;
      EXPECT_EQ(read_file("reg.dbb"), file);
      if (calls < fail_at) {
        EXPECT_EQ(status, 0) << err;
        EXPECT_TRUE(read_file("sorted.dbb") == model_sorted(file, "reg.dbb", '3'));
        calls_seen = calls;
        break;
      }
      EXPECT_EQ(status, 1);
      EXPECT_EQ(err.rfind("qorder ", 0), 0u) << err;
      EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
      EXPECT_NE(err.find(": Input/output error\n"), std::string::npos) << err;
    }
    // Opens, fstats, the reads, the block or region reads and writes, closes.
    EXPECT_GE(calls_seen, 15) << way.way;
  }
}

TEST_F(InProcess, SecondOpeningFailsNothingSorted) {
  Bytes file = by_value({0, 0, 3, 2, 1});
  write_file("reg.dbb", file);
  int opens = 0;
  sorter::file_fault = [&](sorter::FileCall call) { return call == sorter::FileCall::open && ++opens == 3 ? EMFILE : 0; };
  std::string err;
  EXPECT_EQ(run("reg.dbb", "3", err, {.index_bytes = 0}), 1);
  EXPECT_EQ(err, "qorder open sorted.dbb: Too many open files\n");
  EXPECT_EQ(read_file("sorted.dbb"), file);
}

// The index way closes the register file, then "sorted.dbb"; the block cache
// way closes both after the copy and "sorted.dbb" again after the sort.
TEST_F(InProcess, FailedCloseIsReported) {
  const struct {
    sorter::Limits limits;
    int failing_close;
    const char* report;
  } rows[] = {
      {{}, 1, "qorder close argv[1]: Input/output error\n"},
      {{}, 2, "qorder close sorted.dbb: Input/output error\n"},
      {{.index_bytes = 0}, 1, "qorder close argv[1]: Input/output error\n"},
      {{.index_bytes = 0}, 2, "qorder close sorted.dbb: Input/output error\n"},
      {{.index_bytes = 0}, 3, "qorder close sorted.dbb: Input/output error\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.limits.index_bytes ? "index" : "block cache") + ", close " +
                 std::to_string(row.failing_close));
    write_file("reg.dbb", by_value({0, 0, 3, 2, 1}));
    int closes = 0;
    sorter::file_fault = [&](sorter::FileCall call) {
      return call == sorter::FileCall::close && ++closes == row.failing_close ? EIO : 0;
    };
    std::string err;
    EXPECT_EQ(run("reg.dbb", "3", err, row.limits), 1);
    EXPECT_EQ(err, row.report);
  }
}

// A register file cut short by another program while the sorter reads it is
// a failed read, not a shorter sort.
TEST_F(InProcess, RegisterFileCutShortWhileSorting) {
  Bytes file;
  for (int n = 0; n < 50; ++n) file += record({"", "", 0, static_cast<std::int16_t>(50 - n), 'r'});
  write_file("reg.dbb", file);
  sorter::file_fault = [&](sorter::FileCall call) {
    if (call == sorter::FileCall::pread) truncate("reg.dbb", 134 * 10);
    return 0;
  };
  std::string err;
  EXPECT_EQ(run("reg.dbb", "3", err), 1);
  EXPECT_EQ(err, "qorder read argv[1]: unexpected end of file\n");
}

}  // namespace

namespace {

// A file with fewer than two sortable records is copied and never touched
// again: no record is read back or written in place.
TEST_F(InProcess, FewerThanTwoSortableRecordsAreNotTouched) {
  const struct {
    const char* name;
    int records;
  } rows[] = {{"other.dbb", 0}, {"other.dbb", 2}, {"other.dbb", 3}, {"tax.dbb", 0}, {"tax.dbb", 1}, {"tax.dbb", 2}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " with " + std::to_string(row.records) + " records");
    Bytes file;
    for (int n = 0; n < row.records; ++n) file += record({"", "", 0, static_cast<std::int16_t>(9 - n), 'r'});
    write_file(row.name, file + "frag");
    int in_place = 0;
    sorter::file_fault = [&](sorter::FileCall call) {
      in_place += call == sorter::FileCall::pread || call == sorter::FileCall::pwrite;
      return 0;
    };
    std::string err;
    EXPECT_EQ(run(row.name, "3", err), 0) << err;
    EXPECT_EQ(in_place, 0);
    EXPECT_EQ(read_file("sorted.dbb"), file);
  }
}

}  // namespace
