// The sort's index of keys, held in memory in place of the records. Each
// sortable record's key is replaced by its rank among all the keys of the
// file (equal keys share a rank), so that the sort's steps compare two
// integers where they would walk two texts, and exchange eight bytes where
// they would exchange 134. Comparisons give the same answers, so the steps
// leave the same order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace sorter {

struct Ranked {
  std::uint32_t rank;
  std::uint32_t record;  // counted from the first sorted record
};

// Bytes of memory the index takes at most, per sortable record; and the
// most records it can take, two bits of each record number being flags.
constexpr std::size_t index_bytes_per_record = 24;
constexpr std::uint32_t most_indexed_records = (1u << 30) - 1;

// The text key of mode '1', '2' or '4' in a form that orders as the key does
// under compare_text_keys when compared byte by byte: letters folded to small
// ones, and in mode '1' the leading number text as two bytes, high first.
// Returns its length; the NUL that ends it is not counted.
int comparable_key(const unsigned char* record, char mode, unsigned char* out);

// Reads records first..first+count-1 of the register file `fd` and returns
// their ranks under the key of `mode`, in record order. Throws IoError.
std::unique_ptr<Ranked[]> rank_keys(int fd, char mode, std::int64_t first, std::uint32_t count);

// The ranked records as the sort's steps see them. Counting items from 0
// rather than from the first sorted record picks the same middle items: the
// first record's number counts twice in lo + hi, which leaves the halving as
// it was.
struct RankView {
  Ranked* items;
  std::uint32_t pivot(std::int64_t m) const { return items[m].rank; }
  bool below(std::int64_t n, std::uint32_t p) const { return items[n].rank < p; }
  bool above(std::int64_t n, std::uint32_t p) const { return items[n].rank > p; }
  void exchange(std::int64_t a, std::int64_t b) { std::swap(items[a], items[b]); }
};

// Sorts the ranked records by the sort's steps: item k stands for sortable
// record k, and after the sort holds the record that belongs there. A large
// index is partitioned once, then its two parts are sorted side by side.
void sort_ranked(Ranked* items, std::uint32_t count);

}  // namespace sorter
