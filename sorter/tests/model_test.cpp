// The sorter against a plain model of its steps: the real program on register
// files made from fixed seeds, in all four modes and under names that keep one
// or two leading records; the same files sorted through the block cache and
// through the index with regions of a few records; a file large enough for
// the index to be sorted in two parts at once; and the sort through a cache
// far smaller than the file, so that blocks are evicted and written back
// mid-sort.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "sorter/block_cache.h"
#include "sorter/sort.h"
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

// The same files, within memory limits that send them along the other ways:
// the block cache alone, and the index with its records placed a few at a
// time, so that every region and staging buffer is used.
TEST(QorderAgainstModel, EveryWayOfHoldingTheRecords) {
  const struct {
    const char* way;
    sorter::Limits limits;
  } ways[] = {
      {"block cache", {.index_bytes = 0}},
      {"index, regions of 5 records", {.region_records = 5}},
      {"index, regions of 64 records", {.region_records = 64}},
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

// Enough records for the index to be partitioned once and its two parts
// sorted side by side.
TEST(QorderAgainstModel, IndexSortedInTwoParts) {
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

TEST(SortThroughSmallCache, MatchesModelWithEvictions) {
  TempDir dir;
  Bytes file = seeded_records(100, 5000);
  const std::int64_t count = static_cast<std::int64_t>(file.size() / 134);
  for (char mode : {'1', '2', '3', '4'}) {
    SCOPED_TRACE(std::string("mode ") + mode);
    write_file(dir / "work", file);
    int fd = open((dir / "work").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    sorter::BlockCache cache(fd, count, 3 * sorter::BlockCache::block_bytes);
    sorter::sort_range(cache, mode, 2, count - 1);
    cache.flush();
    close(fd);
    EXPECT_TRUE(read_file(dir / "work") == model_sorted(file, "other", mode));
  }
}

}  // namespace
