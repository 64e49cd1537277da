// The partition sort of register records. Its steps are written once, over a
// view of keyed items, so that every way of holding the records (the
// sorter's index of key ranks, in memory or through windows on its file, and
// the benchmark's mapped file and seek-and-read renderings) runs exactly the
// same steps.
//
// A view gives: `pivot(m)`, a copy of item m's key; `below(n, pivot)` and
// `above(n, pivot)`, item n's key against it; `exchange(a, b)`; and may give
// `partition(lo, hi)`, a faster rendering of one pass.
//
// A record store gives: `const unsigned char* read(n)`, a pointer to record n
// that stays good until the next call, and `void write(n, record)`; a store
// that can exchange two records in place gives `void exchange(a, b)` too.
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>

#include "sorter/register.h"

namespace sorter {

// Exchanges records a and b through two buffers; a == b writes it back.
template <class Store>
void swap_records(Store& store, std::int64_t a, std::int64_t b) {
  if constexpr (requires { store.exchange(a, b); }) {
    store.exchange(a, b);
    return;
  }
  Record first, second;
  std::memcpy(first, store.read(a), record_size);
  std::memcpy(second, store.read(b), record_size);
  store.write(b, first);
  store.write(a, second);
}

// The scans and exchanges of a pass from the point where the upward scan
// is at i and the downward one at j, i <= j; see partition.
template <class View, class Pivot>
std::pair<std::int64_t, std::int64_t> partition_from(View& view, std::int64_t lo, std::int64_t hi, const Pivot& pivot,
                                                     std::int64_t i, std::int64_t j) {
  do {
    while (view.below(i, pivot) && i < hi) ++i;
    while (view.above(j, pivot) && j > lo) --j;
    if (i <= j) {
      view.exchange(i, j);
      ++i;
      --j;
    }
  } while (i <= j);
  return {j, i};
}

// One pass of the steps over items lo..hi (lo < hi): partitions them around
// a copy of the middle item's key, the scans stopping on keys equal to it,
// and returns {j, i}: items lo..j and i..hi are left to sort, and those
// between already lie in their final place. A view that can make the same
// pass faster gives `partition(lo, hi)`.
template <class View>
std::pair<std::int64_t, std::int64_t> partition(View& view, std::int64_t lo, std::int64_t hi) {
  if constexpr (requires { view.partition(lo, hi); }) return view.partition(lo, hi);
  else return partition_from(view, lo, hi, view.pivot((lo + hi) / 2), lo, hi);
}

// Sorts items lo..hi (both inclusive) in ascending order of their keys; ties
// end where the steps leave them. The smaller part is sorted by recursion
// and the larger by the loop, which keeps the depth within log2 of the item
// count and gives the same order, the parts being apart. A range of fewer
// than two items is left alone: its only step would be an exchange of an
// item with itself.
template <class View>
void partition_sort(View& view, std::int64_t lo, std::int64_t hi) {
  while (lo < hi) {
    auto [j, i] = partition(view, lo, hi);
    if (j - lo < hi - i) {
      partition_sort(view, lo, j);
      lo = i;
    } else {
      partition_sort(view, i, hi);
      hi = j;
    }
  }
}

namespace detail {

struct TextPivot {
  unsigned char key[text_key_size];
};

// The records of a store, keyed by mode '1' to '4'.
template <char Mode, class Store>
struct RecordView {
  Store& store;
  auto pivot(std::int64_t m) {
    if constexpr (Mode == '3') {
      return record_value_key(store.read(m));
    } else {
      TextPivot p;
      record_text_key(store.read(m), Mode, p.key);
      return p;
    }
  }
  template <class Pivot>
  bool below(std::int64_t n, const Pivot& p) {
    if constexpr (Mode == '3') return record_value_key(store.read(n)) < p;
    else return compare_record_key(store.read(n), Mode, p.key) < 0;
  }
  template <class Pivot>
  bool above(std::int64_t n, const Pivot& p) {
    if constexpr (Mode == '3') return record_value_key(store.read(n)) > p;
    else return compare_record_key(store.read(n), Mode, p.key) > 0;
  }
  void exchange(std::int64_t a, std::int64_t b) { swap_records(store, a, b); }
};

template <char Mode, class Store>
void sort_records(Store& store, std::int64_t lo, std::int64_t hi) {
  RecordView<Mode, Store> view{store};
  partition_sort(view, lo, hi);
}

}  // namespace detail

// Sorts records lo..hi of a store in ascending order of the key of mode '1'
// to '4'; other modes leave the records alone.
template <class Store>
void sort_range(Store& store, char mode, std::int64_t lo, std::int64_t hi) {
  switch (mode) {
    case '1': detail::sort_records<'1'>(store, lo, hi); break;
    case '2': detail::sort_records<'2'>(store, lo, hi); break;
    case '3': detail::sort_records<'3'>(store, lo, hi); break;
    case '4': detail::sort_records<'4'>(store, lo, hi); break;
    default: break;
  }
}

}  // namespace sorter
