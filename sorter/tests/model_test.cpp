// The sorter against a plain model of its steps: the real program on register
// files made from fixed seeds, in all four modes and under names that keep one
// or two leading records; the same files sorted in memory so small that every
// step goes through its temporary files, on one thread and on two; and a file
// large enough for the work to be split between two threads as it is.
#include <gtest/gtest.h>

#include <string>

#include "support.h"

namespace {

using namespace sorter_test;

TEST(QorderAgainstModel, GeneratedFilesAllModes) {
  const std::string names[] = {"monthly.dbb", "tax.dbb", "other.dbb", "TAX.DBB", "Monthly.dbb", "sub/tax.dbb",
                               "register"};
  for (std::uint32_t seed = 1; seed <= 56; ++seed) {
    TempDir dir;
    mkdir((dir / "sub").c_str(), 0755);
    const std::string& name = names[seed % std::size(names)];
    Bytes file = random_register(seed);
    write_file(dir / name, file);
    for (char mode : {'1', '2', '3', '4'}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " name " + name + " mode " + mode);
      Outcome run = run_qorder(dir.path(), {name, std::string(1, mode)});
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.err, "");
      Bytes sorted = read_file(dir / "sorted.dbb");
      ASSERT_EQ(sorted.size(), file.size() / 134 * 134);
      EXPECT_TRUE(sorted == model_sorted(file, name, mode));
      EXPECT_TRUE(read_file(dir / name) == file) << "register file changed";
    }
  }
}

// The same files in a kilobyte or two of memory: runs of a few keys merged
// two at a time over several rounds, the index partitioned on its file,
// records placed a few at a time in regions of a few; and all of it again
// with the work split between two threads.
TEST(QorderAgainstModel, TinyMemoryOnOneAndTwoThreads) {
  const struct {
    const char* way;
    sorter::Limits limits;
  } ways[] = {
      {"one thread, 1 KiB", {.memory = 1024, .two_threads_from = 1u << 30}},
      {"one thread, 2 KiB", {.memory = 2048, .two_threads_from = 1u << 30}},
      {"two threads, 1 KiB", {.memory = 1024, .two_threads_from = 2}},
  };
  const std::string names[] = {"monthly.dbb", "other.dbb", "tax.dbb"};
  for (const auto& way : ways) {
    for (std::uint32_t seed = 1; seed <= 24; ++seed) {
      TempDir dir;
      const std::string& name = names[seed % std::size(names)];
      Bytes file = random_register(seed);
      write_file(dir / name, file);
      for (char mode : {'1', '2', '3', '4'}) {
        SCOPED_TRACE(std::string(way.way) + " seed " + std::to_string(seed) + " mode " + mode);
        Outcome run = run_in_process(dir.path(), {name, std::string(1, mode)}, way.limits);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(read_file(dir / "sorted.dbb") == model_sorted(file, name, mode));
      }
    }
  }
}

// Enough records for the work to be split between two threads: runs of keys
// built side by side and merged, the index partitioned once and its parts
// sorted side by side, records placed from two halves at once.
TEST(QorderAgainstModel, WorkSplitBetweenTwoThreads) {
  TempDir dir;
  Bytes file = seeded_records(300, 70000);
  write_file(dir / "big.dbb", file);
  for (char mode : {'2', '3'}) {
    SCOPED_TRACE(std::string("mode ") + mode);
    Outcome run = run_qorder(dir.path(), {"big.dbb", std::string(1, mode)});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(read_file(dir / "sorted.dbb") == model_sorted(file, "big.dbb", mode));
  }
}

// A file of equal keys only, and one already sorted and reversed: the cases
// where the scans run longest and ties decide everything.
TEST(QorderAgainstModel, EqualSortedAndReversedKeys) {
  for (int shape = 0; shape < 3; ++shape) {
    TempDir dir;
    Bytes file;
    for (int n = 0; n < 300; ++n) {
      int v = shape == 0 ? 7 : shape == 1 ? n : 300 - n;
      file += record({v % 2 ? "ab" : "AB", "x", static_cast<std::uint16_t>(v), static_cast<std::int16_t>(v - 150),
                      static_cast<char>(n)});
    }
    write_file(dir / "monthly.dbb", file);
    for (char mode : {'1', '2', '3', '4'}) {
      SCOPED_TRACE(std::string("shape ") + char('0' + shape) + " mode " + mode);
      ASSERT_EQ(run_qorder(dir.path(), {"monthly.dbb", std::string(1, mode)}).status, 0);
      EXPECT_TRUE(read_file(dir / "sorted.dbb") == model_sorted(file, "monthly.dbb", mode));
    }
  }
}

}  // namespace
