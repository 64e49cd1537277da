// The sort's index: one item per sortable record, its key replaced by the
// key's rank among all the keys of the file (equal keys share a rank), so
// that the sort's steps compare two integers where they would walk two
// texts, and exchange eight bytes where they would exchange 134. The
// comparisons give the same answers, so the steps leave the same order.
// The index lives in a temporary file; ranges of it that fit in memory are
// sorted there, larger ones are partitioned through two windows on the file.
#pragma once

#include <cstdint>
#include <utility>

#include "sorter/files.h"
#include "sorter/work.h"

namespace sorter {

struct Ranked {
  std::uint32_t rank;
  std::uint32_t record;  // counted from the first sorted record
};

// Where item `item` starts in a file of items.
inline off_t offset_of(std::uint64_t item) { return static_cast<off_t>(item * sizeof(Ranked)); }

// Ranked items in memory as the sort's steps see them. Counting items from
// 0 rather than from the first sorted record, or from the start of a range
// held in memory, picks the same middle items: lo + hi changes by an even
// number, which leaves the halving as it was.
struct RankView {
  Ranked* items;
  std::uint32_t pivot(std::int64_t m) const { return items[m].rank; }
  bool below(std::int64_t n, std::uint32_t p) const { return items[n].rank < p; }
  bool above(std::int64_t n, std::uint32_t p) const { return items[n].rank > p; }
  void exchange(std::int64_t a, std::int64_t b) { std::swap(items[a], items[b]); }
  // One pass of the steps, its scans made a block of items at a time.
  std::pair<std::int64_t, std::int64_t> partition(std::int64_t lo, std::int64_t hi);
  // The rest of a pass with the pivot `pivot`, from where the upward scan
  // is at i and the downward one at j, i <= j; see partition_from.
  std::pair<std::int64_t, std::int64_t> finish(std::int64_t lo, std::int64_t hi, std::uint32_t pivot, std::int64_t i,
                                               std::int64_t j);
};

// Sorts `count` items held in memory by the sort's steps; past
// `two_threads_from` items, two threads share the work.
void sort_items(Ranked* items, std::uint32_t count, const Work& work);

// Sorts the `count` items of the index file by the sort's steps: item k
// stands for sortable record k, and afterwards holds the record that belongs
// there. Past `two_threads_from` items, two threads share the work. Throws
// IoError.
void sort_index(File index, std::uint32_t count, const Work& work);

}  // namespace sorter
