// The index of key ranks: the comparable form of a key orders as the keys
// compare; ranks order as the keys compare, also where long keys tie over
// many bytes and differ late, or only in the case of a letter, whether the
// keys fit in one run or are merged from many; a pass over the index in
// memory leaves it as the plain steps do; and the index sorted on its file,
// in memory or through windows, on one thread or two, ends as the model's
// steps leave the records it stands for.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "sorter/files.h"
#include "sorter/index.h"
#include "sorter/key_ranks.h"
#include "sorter/sort.h"
#include "support.h"

namespace {

using namespace sorter_test;

// Room for the sort: as much as it takes; a kilobyte on one thread; a
// kilobyte on two.
std::vector<sorter::Work> rooms(const std::string& dir) {
  std::vector<sorter::Work> all(3);
  all[1].memory = all[2].memory = 1024;
  all[1].two_threads_from = 1u << 30;
  all[2].two_threads_from = 2;
  for (sorter::Work& work : all) work.temp_dir = dir;
  return all;
}

std::string room_name(const sorter::Work& work) {
  return std::to_string(work.memory) + " bytes, two threads from " + std::to_string(work.two_threads_from);
}

std::vector<sorter::Ranked> read_items(const sorter::TempFile& f, std::uint32_t count) {
  std::vector<sorter::Ranked> items(count);
  sorter::read_all_at(f.file(), items.data(), count * sizeof(sorter::Ranked), 0);
  return items;
}

int sign(int v) { return (v > 0) - (v < 0); }

std::string comparable(const unsigned char* record, char mode) {
  unsigned char key[sorter::text_key_size];
  int length = sorter::comparable_key(record, mode, key);
  return std::string(reinterpret_cast<const char*>(key), static_cast<std::size_t>(length));
}

int key_compare(const unsigned char* a, const unsigned char* b, char mode) {
  unsigned char ka[sorter::text_key_size], kb[sorter::text_key_size];
  sorter::record_text_key(a, mode, ka);
  sorter::record_text_key(b, mode, kb);
  return sorter::compare_text_keys(ka, kb);
}

TEST(ComparableKey, OrdersAsTheKeysCompare) {
  Bytes records = seeded_records(1, 3000);
  const auto* base = reinterpret_cast<const unsigned char*>(records.data());
  std::mt19937 rng(11);
  for (char mode : {'1', '2', '4'}) {
    int equal = 0;
    for (int trial = 0; trial < 30000; ++trial) {
      const unsigned char* a = base + rng() % 3000 * 134;
      const unsigned char* b = base + rng() % 3000 * 134;
      int expected = key_compare(a, b, mode);
      equal += expected == 0;
      ASSERT_EQ(sign(comparable(a, mode).compare(comparable(b, mode))), expected) << "mode " << mode;
    }
    EXPECT_GT(equal, 10) << "mode " << mode;
  }
}

// Records whose texts run on to the record's end (no NUL after byte 8), all
// alike but for one byte at a chosen place: changed to another letter, to
// the same letter in the other case, or left alone. Their keys are 100 bytes
// and more, and tie over any number of leading bytes.
Bytes long_keys() {
  Bytes base(134, 'm');
  base[40] = 0x39;  // key_number 12345
  base[41] = 0x30;
  Bytes file;
  for (int at : {8, 14, 15, 16, 17, 22, 23, 24, 25, 31, 32, 33, 39, 42, 47, 48, 49, 60, 64, 65, 96, 100, 133}) {
    for (int change = 0; change < 4; ++change) {
      Bytes r = base;
      r[0] = static_cast<char>(at);
      if (change == 1) r[at] = 'n';
      if (change == 2) r[at] = 'M';
      if (change == 3) r[at] = 'a';
      file += r;
    }
  }
  // A key that ends early, and values for mode 3 with ties.
  Bytes short_one = base;
  short_one[30] = '\0';
  file += short_one;
  for (std::size_t at = 0, n = 0; at < file.size(); at += 134, ++n) {
    // No zero byte, so that the texts run on past the value.
    file[at + 50] = static_cast<char>(1 + n % 5);
    file[at + 51] = static_cast<char>(n % 3 == 0 ? 0xFF : 0x01);
  }
  return file;
}

// Mode 4 keys of exactly 16 and 32 bytes, each beside a key that goes on
// from it and a copy in other case: the ranks read sixteen bytes at a time.
Bytes keys_at_chunk_ends() {
  Bytes file;
  for (const std::string& text : {std::string("abcdefghijk"), std::string("abcdefghijklmnopqrstuvwxyqr")}) {
    // The text runs from byte 15; bytes 40 and 41, the number, are part of
    // a long one, which is why it ends in "qr": 0x7271 is 29297.
    const std::string digits = text.size() > 25 ? "29297" : "12345";
    std::string capital = text;
    capital[0] = 'A';
    for (const std::string& t : {text, text + digits + "x", text + digits, capital}) {
      Bytes r(134, '\0');
      r[0] = 'k';
      r.replace(15, t.size(), t);
      if (t.size() <= 25) r[40] = 0x39, r[41] = 0x30;  // 12345
      file += r;
    }
  }
  return file;
}

// Keys made of bytes 255 (the number 65535, texts of character 255), of
// sixteen bytes exactly and about it, many times over: keys as high as a
// key can be, which a merge must still tell from a run that has ended.
Bytes keys_of_high_bytes() {
  Bytes file;
  for (int copy = 0; copy < 40; ++copy)
    for (int length_1 : {5, 6}) {
      for (int length_2 : {7, 8, 9}) {
        Bytes r = record({std::string(length_1, '\xFF'), std::string(length_2, '\xFF'), 65535, 0,
                          static_cast<char>(copy)});
        r[51] = static_cast<char>(length_1 * 10 + length_2);  // values for mode 3
        file += r;
      }
    }
  return file;
}

TEST(RankKeys, RanksOrderAsTheKeysCompare) {
  for (const Bytes& records : {keys_at_chunk_ends(), long_keys(), keys_of_high_bytes(), seeded_records(1, 2000)}) {
    TempDir dir;
    // Two leading records that the ranks must not take in.
    write_file(dir / "reg", Bytes(2 * 134, 'x') + records);
    int fd = open((dir / "reg").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    const auto count = static_cast<std::uint32_t>(records.size() / 134);
    const auto* base = reinterpret_cast<const unsigned char*>(records.data());
    for (const sorter::Work& work : rooms(dir.path()))
    for (char mode : {'1', '2', '3', '4'}) {
      SCOPED_TRACE(std::string("mode ") + mode + ", " + std::to_string(count) + " records, " + room_name(work));
      sorter::TempFile index(dir.path());
      sorter::rank_keys({fd, "reg"}, mode, 2, count, index.file(), work);
      const std::vector<sorter::Ranked> ranked = read_items(index, count);
      for (std::uint32_t k = 0; k < count; ++k) ASSERT_EQ(ranked[k].record, k);
      std::mt19937 rng(5);
      for (int trial = 0; trial < 40000; ++trial) {
        std::uint32_t a = rng() % count, b = rng() % count;
        const unsigned char* ra = base + a * 134;
        const unsigned char* rb = base + b * 134;
        int expected = mode == '3' ? sign(sorter::record_value_key(ra) - sorter::record_value_key(rb))
                                   : key_compare(ra, rb, mode);
        ASSERT_EQ(sign(static_cast<int>(ranked[a].rank) - static_cast<int>(ranked[b].rank)), expected)
            << "records " << a << " and " << b;
      }
    }
    close(fd);
  }
}

// The index in memory partitions a block of items at a time; each pass must
// leave the items, and return the bounds, exactly as the plain steps do: at
// sizes about the block's, on ranges that start anywhere, with few ranks
// (long runs of ties) or many.
TEST(SortIndex, PassInBlocksAsThePlainSteps) {
  struct Plain {
    sorter::Ranked* items;
    std::uint32_t pivot(std::int64_t m) const { return items[m].rank; }
    bool below(std::int64_t n, std::uint32_t p) const { return items[n].rank < p; }
    bool above(std::int64_t n, std::uint32_t p) const { return items[n].rank > p; }
    void exchange(std::int64_t a, std::int64_t b) { std::swap(items[a], items[b]); }
  };
  std::mt19937 rng(9);
  for (std::uint32_t size : {2u, 3u, 63u, 64u, 65u, 127u, 128u, 129u, 191u, 200u, 256u, 1000u, 5000u}) {
    for (std::uint32_t distinct : {1u, 2u, 3u, 8u, 1u << 30}) {
      for (int trial = 0; trial < 40; ++trial) {
        const std::int64_t lo = rng() % 70;
        std::vector<sorter::Ranked> items(static_cast<std::size_t>(lo) + size + 5);
        for (std::uint32_t k = 0; k < items.size(); ++k) items[k] = {static_cast<std::uint32_t>(rng() % distinct), k};
        std::vector<sorter::Ranked> plain = items;
        Plain plain_view{plain.data()};
        sorter::RankView view{items.data()};
        const std::int64_t hi = lo + size - 1;
        SCOPED_TRACE(std::to_string(size) + " items from " + std::to_string(lo) + ", " + std::to_string(distinct) +
                     " ranks");
        ASSERT_EQ(sorter::partition(view, lo, hi), sorter::partition(plain_view, lo, hi));
        for (std::size_t k = 0; k < items.size(); ++k) ASSERT_EQ(items[k].record, plain[k].record) << "item " << k;
      }
    }
  }
}

// A register file whose mode 1 keys order as the given ranks: the number
// holds a rank's high bits, the first text its low fourteen as five digits.
// Record k is marked with k in its first four bytes, after two leading ones.
Bytes records_ranked_as(const std::vector<sorter::Ranked>& items) {
  Bytes file(2 * 134, '\0');
  for (const sorter::Ranked& item : items) {
    char low[8];
    std::snprintf(low, sizeof low, "%05u", item.rank & 0x3FFF);
    Bytes r = record({low, "", static_cast<std::uint16_t>(item.rank >> 14), 0, 0});
    std::memcpy(r.data(), &item.record, 4);
    file += r;
  }
  return file;
}

// The index sorted on its file against the model sorting records keyed as
// the items, ties included: in memory in one piece or in two at once, and
// in a kilobyte, partitioned through the windows until its parts fit.
TEST(SortIndex, EndsAsTheModel) {
  TempDir dir;
  std::mt19937 rng(3);
  for (std::uint32_t count : {5u, 70001u}) {
    for (std::uint32_t distinct : {1u, 7u, 1000u, 1u << 30}) {
      std::vector<sorter::Ranked> items(count);
      for (std::uint32_t k = 0; k < count; ++k) items[k] = {static_cast<std::uint32_t>(rng() % distinct), k};
      const Bytes expected = model_sorted(records_ranked_as(items), "other", '1');
      for (const sorter::Work& work : rooms(dir.path())) {
        SCOPED_TRACE(std::to_string(count) + " items, " + std::to_string(distinct) + " distinct ranks, " +
                     room_name(work));
        sorter::TempFile index(dir.path());
        sorter::write_all_at(index.file(), items.data(), count * sizeof(sorter::Ranked), 0);
        sorter::sort_index(index.file(), count, work);
        const std::vector<sorter::Ranked> sorted = read_items(index, count);
        for (std::uint32_t k = 0; k < count; ++k) {
          std::uint32_t record;
          std::memcpy(&record, expected.data() + (2 + k) * 134, 4);
          ASSERT_EQ(sorted[k].record, record) << "item " << k;
        }
      }
    }
  }
}

}  // namespace
