// The qorder program end to end: edge cases of the copy and the sort as a
// table, argument checks, every failure with its report and status, a
// register file read through a pipe, runs that fail each file call in turn
// or fill the disk at each write, and temporary files: where they go, and
// that none is left after a failure or an interruption.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>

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

// A register file too large to be sorted in memory, so that the sort needs
// temporary files: `count` records with many equal keys.
Bytes too_large_for_memory(int count) {
  Bytes file;
  file.reserve(static_cast<std::size_t>(count) * 134);
  for (int n = 0; n < count; ++n)
    file += record({n % 7 ? "ab" : "AB", "x", static_cast<std::uint16_t>(n * 7919 % 5000), static_cast<std::int16_t>(n % 300),
                    static_cast<char>(n)});
  return file;
}

// The temporary space is chosen and tried before "sorted.dbb" is touched:
// TMPDIR when it is set, else the directory of "sorted.dbb", else /tmp. The
// sorter runs as a user who may not write the directory it works in, nor
// (in some rows) TMPDIR; "sorted.dbb" there is writable and holds an earlier
// copy, which a failure must leave as it was, bytes and time.
TEST(QorderTemporarySpace, ChosenAndTriedBeforeSortedDbbIsTouched) {
  if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv is not installed";
  const Bytes large = too_large_for_memory(200000), small = by_value({0, 0, 3, 2, 1});
  TempDir top;
  ASSERT_EQ(chmod(top.path().c_str(), 0755), 0);
  // What the sort must give, from a run where everything may be written.
  const std::string free_dir = top / "free";
  mkdir(free_dir.c_str(), 0755);
  write_file(free_dir + "/reg.dbb", large);
  ASSERT_EQ(run_qorder(free_dir, {"reg.dbb", "2"}).status, 0);
  const Bytes sorted_large = read_file(free_dir + "/sorted.dbb");
  const std::string closed = top / "closed";  // nobody may write here
  mkdir(closed.c_str(), 0755);
  const struct {
    const char* what;
    const Bytes& file;
    std::string tmpdir;
    int status;
    std::string report;
  } rows[] = {
      {"read-only directory, TMPDIR unset: /tmp", large, "", 0, ""},
      {"TMPDIR missing", large, top / "missing", 1,
       "qorder open temporary file in " + (top / "missing") + ": No such file or directory\n"},
      {"TMPDIR not writable", large, closed, 1, "qorder open temporary file in " + closed + ": Permission denied\n"},
      {"TMPDIR missing, sorted in memory", small, top / "missing", 0, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string work = top / "work";
    std::filesystem::remove_all(work);
    mkdir(work.c_str(), 0755);
    write_file(work + "/reg.dbb", row.file);
    const Bytes earlier = "an earlier sorted.dbb";
    write_file(work + "/sorted.dbb", earlier);
    ASSERT_EQ(chmod((work + "/sorted.dbb").c_str(), 0666), 0);
    const timespec old_times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (work + "/sorted.dbb").c_str(), old_times, 0), 0);
    Outcome run = run_qorder_as_nobody(work, {"reg.dbb", "2"}, row.tmpdir);
    EXPECT_EQ(run.status, row.status);
    EXPECT_EQ(run.err, row.report);
    if (row.status == 0) {
      EXPECT_TRUE(read_file(work + "/sorted.dbb") == (&row.file == &large ? sorted_large : model_sorted(small, "reg.dbb", '2')));
    } else {
      EXPECT_EQ(read_file(work + "/sorted.dbb"), earlier);
      struct stat st {};
      ASSERT_EQ(stat((work + "/sorted.dbb").c_str(), &st), 0);
      EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
    }
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(work)) names.insert(e.path().filename());
    EXPECT_EQ(names, (std::set<std::string>{"reg.dbb", "sorted.dbb"}));
  }
}

// Interrupted while it works, the sorter leaves no temporary file behind:
// its temporary files have no name in the directory at any time.
TEST(QorderSignals, InterruptedRunLeavesNoTemporaryFile) {
  Bytes file;
  const Bytes part = seeded_records(60, 3000);
  for (int k = 0; k < 100; ++k) file += part;
  for (int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(sig));
    TempDir dir;
    write_file(dir / "reg.dbb", file);
    pid_t pid = fork();
    if (pid == 0) {
      alarm(60);
      int null = open("/dev/null", O_WRONLY);
      if (null < 0 || dup2(null, 2) < 0 || chdir(dir.path().c_str()) != 0) _exit(127);
      unsetenv("TMPDIR");
      execl(QORDER_BINARY, QORDER_BINARY, "reg.dbb", "1", static_cast<char*>(nullptr));
      _exit(127);
    }
    // Waits until the sorter holds a temporary file in the directory.
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    bool seen = false;
    int status = 0;
    while (!seen && waitpid(pid, &status, WNOHANG) == 0) {
      std::error_code ignored;
      for (const auto& fd : std::filesystem::directory_iterator(fds, ignored)) {
        const std::string target = std::filesystem::read_symlink(fd.path(), ignored).string();
        seen = seen || (target.rfind(dir.path() + "/", 0) == 0 && target.find(" (deleted)") != std::string::npos);
      }
      if (!seen) usleep(500);
    }
    ASSERT_TRUE(seen) << "the sorter ended before a temporary file was seen";
    kill(pid, sig);
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig);
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.insert(e.path().filename());
    EXPECT_EQ(names, (std::set<std::string>{"reg.dbb", "sorted.dbb"}));
  }
}

// Runs the sorter in this process inside a temporary directory, with the
// file calls failing as the hook says. TMPDIR names that directory, so that
// temporary files go there and a failure to make one there is reported.
class InProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    if (const char* t = std::getenv("TMPDIR")) old_tmpdir_ = t;
    setenv("TMPDIR", dir_.path().c_str(), 1);
  }
  void TearDown() override {
    sorter::file_fault = nullptr;
    std::filesystem::current_path(old_);
    if (!old_tmpdir_.empty()) setenv("TMPDIR", old_tmpdir_.c_str(), 1);
    else unsetenv("TMPDIR");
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
  // The names in the directory, in order.
  std::string entries() const {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path())) names.insert(e.path().filename());
    std::string all;
    for (const std::string& n : names) all += n + " ";
    return all;
  }
  TempDir dir_;
  std::filesystem::path old_;
  std::string old_tmpdir_;
};

// The ways the sorter works: all in memory, without a temporary file; in a
// kilobyte, on two threads, so that every step goes through its temporary
// files; so again where the file system cannot make a file without a name;
// where "sorted.dbb" cannot be mapped into memory, so that its regions are
// read and written again; and where it is mapped but the pages of its
// regions cannot be had. `calls`: the file calls made at least.
enum class Refused { nothing, names, mapping, pages };
const struct {
  const char* way;
  sorter::Limits limits;
  Refused refused;
  int calls;
} ways[] = {
    {"in memory", {}, Refused::nothing, 8},
    {"tiny memory, two threads", {.memory = 1024, .two_threads_from = 2}, Refused::nothing, 15},
    {"tiny memory, two threads, named temporary files", {.memory = 1024, .two_threads_from = 2}, Refused::names, 15},
    {"tiny memory, two threads, no mapping", {.memory = 1024, .two_threads_from = 2}, Refused::mapping, 15},
    {"tiny memory, two threads, no pages", {.memory = 1024, .two_threads_from = 2}, Refused::pages, 15},
};

// What the system answers in a way to the calls that fail there every time.
int refusal(const auto& way, sorter::FileCall call) {
  if (way.refused == Refused::names && call == sorter::FileCall::tmpfile) return EOPNOTSUPP;
  if (way.refused == Refused::mapping && call == sorter::FileCall::map) return ENODEV;
  if (way.refused == Refused::pages && call == sorter::FileCall::populate) return EFAULT;
  return 0;
}

// 150 records with many equal keys: more than the tiny memory holds.
Bytes fault_loop_file() {
  Bytes file;
  for (int n = 0; n < 150; ++n)
    file += record({n % 3 ? "ab" : "AB", "x", static_cast<std::uint16_t>((n * 37) % 20), 0, static_cast<char>(n)});
  return file;
}

// Fails the 1st, 2nd, 3rd ... file call of a run until a run gets through:
// each failure must give status 1 with one report, and leave the register
// file as it was and no temporary file behind.
TEST_F(InProcess, EveryFailedFileCallIsReported) {
  const Bytes file = fault_loop_file();
  write_file("reg.dbb", file);
  for (const auto& way : ways) {
    int calls_seen = 0;
    for (int fail_at = 1;; ++fail_at) {
      SCOPED_TRACE(std::string(way.way) + ", failing call " + std::to_string(fail_at));
      std::atomic<int> calls{0};
      sorter::file_fault = [&](sorter::FileCall call) {
        // A refused mapping is no failure: the regions are read instead.
        if (refusal(way, call) || call == sorter::FileCall::map || call == sorter::FileCall::populate)
          return refusal(way, call);
        return ++calls == fail_at ? EIO : 0;
      };
      std::string err;
      int status = run("reg.dbb", "1", err, way.limits);
      sorter::file_fault = nullptr;
      EXPECT_EQ(read_file("reg.dbb"), file);
      EXPECT_EQ(entries(), "reg.dbb sorted.dbb ");
      if (calls < fail_at) {
        EXPECT_EQ(status, 0) << err;
        EXPECT_TRUE(read_file("sorted.dbb") == model_sorted(file, "reg.dbb", '1'));
        calls_seen = calls;
        break;
      }
      EXPECT_EQ(status, 1);
      EXPECT_EQ(err.rfind("qorder ", 0), 0u) << err;
      EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
      EXPECT_NE(err.find(": Input/output error\n"), std::string::npos) << err;
    }
    // Opens, fstats, the reads and writes of every step, closes.
    EXPECT_GE(calls_seen, way.calls) << way.way;
  }
}

// The disk fills up at the 1st, 2nd, 3rd ... write: a write failure, status
// 1, and no temporary file left.
TEST_F(InProcess, FullDiskIsAFailedWrite) {
  const Bytes file = fault_loop_file();
  write_file("reg.dbb", file);
  for (const auto& way : ways) {
    for (int full_from = 1;; ++full_from) {
      SCOPED_TRACE(std::string(way.way) + ", full from write " + std::to_string(full_from));
      std::atomic<int> writes{0};
      sorter::file_fault = [&](sorter::FileCall call) {
        if (refusal(way, call)) return refusal(way, call);
        return call == sorter::FileCall::pwrite && ++writes >= full_from ? ENOSPC : 0;
      };
      std::string err;
      int status = run("reg.dbb", "1", err, way.limits);
      sorter::file_fault = nullptr;
      EXPECT_EQ(entries(), "reg.dbb sorted.dbb ");
      if (writes < full_from) {
        EXPECT_EQ(status, 0) << err;
        break;
      }
      EXPECT_EQ(status, 1);
      EXPECT_TRUE(err == "qorder write temporary file: No space left on device\n" ||
                  err == "qorder write sorted.dbb: No space left on device\n")
          << err;
    }
  }
}

// Temporary files go where TMPDIR says. A TMPDIR that cannot take one is
// reported before "sorted.dbb" is touched; a sort held in memory needs none.
TEST_F(InProcess, TemporaryFilesFollowTmpdir) {
  const Bytes file = fault_loop_file(), earlier = "an earlier sorted.dbb";
  write_file("reg.dbb", file);
  write_file("plain", "");
  mkdir("elsewhere", 0755);
  const sorter::Limits tiny{.memory = 1024};
  const struct {
    const char* tmpdir;
    sorter::Limits limits;
    int status;
    const char* report;
  } rows[] = {
      {"elsewhere", tiny, 0, ""},
      {"missing", tiny, 1, "qorder open temporary file in missing: No such file or directory\n"},
      {"plain", tiny, 1, "qorder open temporary file in plain: Not a directory\n"},
      {"missing", {}, 0, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.tmpdir) + (row.limits.memory == tiny.memory ? " in a kilobyte" : " in memory"));
    write_file("sorted.dbb", earlier);
    setenv("TMPDIR", row.tmpdir, 1);
    int temporary = 0;
    sorter::file_fault = [&](sorter::FileCall call) {
      temporary += call == sorter::FileCall::tmpfile;
      return 0;
    };
    std::string err;
    EXPECT_EQ(run("reg.dbb", "1", err, row.limits), row.status);
    EXPECT_EQ(err, row.report);
    if (row.status == 0) {
      EXPECT_TRUE(read_file("sorted.dbb") == model_sorted(file, "reg.dbb", '1'));
      EXPECT_EQ(temporary > 0, row.limits.memory == tiny.memory);
    } else {
      EXPECT_EQ(read_file("sorted.dbb"), earlier);
    }
  }
}

// Temporary space that runs out does so before "sorted.dbb" is emptied: at
// the first write of a temporary file, at the making of the last one, or at
// the room taken for it. The run fails and the earlier copy stays. A disk
// too small for the copy itself fails when its room is taken, before any
// record is written.
TEST_F(InProcess, TemporarySpaceRunsOutBeforeSortedDbbIsEmptied) {
  const Bytes file = fault_loop_file(), earlier = "an earlier sorted.dbb";
  write_file("reg.dbb", file);
  const sorter::Limits tiny{.memory = 1024, .two_threads_from = 2};
  std::string err;
  int made = 0;  // temporary files a run makes
  sorter::file_fault = [&](sorter::FileCall call) {
    made += call == sorter::FileCall::tmpfile;
    return 0;
  };
  ASSERT_EQ(run("reg.dbb", "1", err, tiny), 0) << err;
  const std::string full = ": No space left on device\n";
  const struct {
    const char* what;
    sorter::FileCall call;
    int nth;
    std::string report;
    Bytes left;  // what "sorted.dbb" holds afterwards
  } rows[] = {
      {"first write", sorter::FileCall::pwrite, 1, "qorder write temporary file" + full, earlier},
      {"last temporary file", sorter::FileCall::tmpfile, made, "qorder open temporary file in " + dir_.path() + full,
       earlier},
      {"room for it", sorter::FileCall::fallocate, 1, "qorder write temporary file" + full, earlier},
      {"room for the copy", sorter::FileCall::fallocate, 2, "qorder write sorted.dbb" + full, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    write_file("sorted.dbb", earlier);
    int calls = 0;
    sorter::file_fault = [&](sorter::FileCall call) { return call == row.call && ++calls == row.nth ? ENOSPC : 0; };
    EXPECT_EQ(run("reg.dbb", "1", err, tiny), 1);
    EXPECT_EQ(err, row.report);
    EXPECT_EQ(read_file("sorted.dbb"), row.left);
  }
}

// A register file whose records fit in memory but whose keys do not (texts
// that run to the end of their records) is sorted through files; so is a
// stream too long to be held in memory, which is kept in a temporary file.
// Both as a regular file and as a pipe.
TEST_F(InProcess, WhatDoesNotFitInMemoryGoesThroughFiles) {
  Bytes long_texts;
  for (int n = 0; n < 350; ++n) {
    Bytes r = record({"", "", static_cast<std::uint16_t>(n * 7 % 50), 0, static_cast<char>(n)});
    for (int k = 8; k < 134; ++k) r[k] = static_cast<char>('a' + (n * 31 + k * (n % 3)) % 26);
    r[40] = static_cast<char>(n % 5 + 1);  // the number, without a zero byte
    long_texts += r;
  }
  const Bytes long_stream = seeded_records(70, 1000);
  const sorter::Limits room{.memory = 64 << 10, .two_threads_from = 2};
  const struct {
    const char* what;
    const Bytes& file;
    char mode;
  } rows[] = {{"keys too long for the memory left", long_texts, '2'}, {"stream longer than the memory", long_stream, '4'}};
  for (const auto& row : rows) {
    for (bool piped : {false, true}) {
      SCOPED_TRACE(std::string(row.what) + (piped ? ", through a pipe" : ", a regular file"));
      std::string name = "reg.dbb";
      std::thread writer;
      int ends[2] = {-1, -1};
      if (piped) {
        ASSERT_EQ(pipe(ends), 0);
        name = "/dev/fd/" + std::to_string(ends[0]);
        writer = std::thread([&] {
          for (std::size_t at = 0; at < row.file.size();) {
            ssize_t n = write(ends[1], row.file.data() + at, std::min<std::size_t>(4000, row.file.size() - at));
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
          }
          close(ends[1]);
        });
      } else {
        write_file(name, row.file);
      }
      int made = 0;
      sorter::file_fault = [&](sorter::FileCall call) {
        made += call == sorter::FileCall::tmpfile;
        return 0;
      };
      std::string err;
      EXPECT_EQ(run(name.c_str(), std::string(1, row.mode).c_str(), err, room), 0) << err;
      EXPECT_GT(made, 0);
      if (piped) {
        writer.join();
        close(ends[0]);
      }
      EXPECT_TRUE(read_file("sorted.dbb") == model_sorted(row.file, name, row.mode));
    }
  }
}

// The register file is closed, then "sorted.dbb".
TEST_F(InProcess, FailedCloseIsReported) {
  const struct {
    int failing_close;
    const char* report;
  } rows[] = {
      {1, "qorder close argv[1]: Input/output error\n"},
      {2, "qorder close sorted.dbb: Input/output error\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("close " + std::to_string(row.failing_close));
    write_file("reg.dbb", by_value({0, 0, 3, 2, 1}));
    int closes = 0;
    sorter::file_fault = [&](sorter::FileCall call) {
      return call == sorter::FileCall::close && ++closes == row.failing_close ? EIO : 0;
    };
    std::string err;
    EXPECT_EQ(run("reg.dbb", "3", err), 1);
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

// A file with fewer than two sortable records is copied as it is, with none
// of the sort's temporary files.
TEST_F(InProcess, FewerThanTwoSortableRecordsAreCopied) {
  const struct {
    const char* name;
    int records;
  } rows[] = {{"other.dbb", 0}, {"other.dbb", 2}, {"other.dbb", 3}, {"tax.dbb", 0}, {"tax.dbb", 1}, {"tax.dbb", 2}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " with " + std::to_string(row.records) + " records");
    Bytes file;
    for (int n = 0; n < row.records; ++n) file += record({"", "", 0, static_cast<std::int16_t>(9 - n), 'r'});
    write_file(row.name, file + "frag");
    int temporary = 0;
    sorter::file_fault = [&](sorter::FileCall call) {
      temporary += call == sorter::FileCall::tmpfile;
      return 0;
    };
    std::string err;
    EXPECT_EQ(run(row.name, "3", err), 0) << err;
    EXPECT_EQ(temporary, 0);
    EXPECT_EQ(read_file("sorted.dbb"), file);
  }
}

}  // namespace
