// The partition sort of register records. It is written once, over a record
// store, so that the sorter's block cache and the benchmark's other renderings
// (a mapped file, a seek and read per key) run exactly the same steps.
//
// A store gives: `const unsigned char* read(n)`, a pointer to record n that
// stays good until the next call, and `void write(n, record)`; a store that
// can exchange two records in place gives `void exchange(a, b)` too.
#pragma once

#include <cstdint>
#include <cstring>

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

namespace detail {

template <char Mode, class Store>
void sort_keyed(Store& store, std::int64_t lo, std::int64_t hi) {
  while (lo < hi) {
    std::int64_t i = lo, j = hi;
    std::int64_t m = (lo + hi) / 2;
    if constexpr (Mode == '3') {
      std::int32_t pivot = record_value_key(store.read(m));
      do {
        while (record_value_key(store.read(i)) < pivot && i < hi) ++i;
        while (record_value_key(store.read(j)) > pivot && j > lo) --j;
        if (i <= j) {
          swap_records(store, i, j);
          ++i;
          --j;
        }
      } while (i <= j);
    } else {
      unsigned char pivot[text_key_size];
      record_text_key(store.read(m), Mode, pivot);
      do {
        while (compare_record_key(store.read(i), Mode, pivot) < 0 && i < hi) ++i;
        while (compare_record_key(store.read(j), Mode, pivot) > 0 && j > lo) --j;
        if (i <= j) {
          swap_records(store, i, j);
          ++i;
          --j;
        }
      } while (i <= j);
    }
    if (j - lo < hi - i) {
      sort_keyed<Mode>(store, lo, j);
      lo = i;
    } else {
      sort_keyed<Mode>(store, i, hi);
      hi = j;
    }
  }
}

}  // namespace detail

// Sorts records lo..hi (both inclusive) in ascending order of the key of
// mode '1' to '4'. Each pass partitions around a copy of the middle record's
// key, the scans stopping on keys equal to it; ties end where these steps
// leave them. The smaller part is sorted by recursion and the larger by the
// loop, which keeps the depth within log2 of the record count and gives the
// same order. A range of fewer than two records is left alone: its only step
// would be an exchange of a record with itself.
template <class Store>
void sort_range(Store& store, char mode, std::int64_t lo, std::int64_t hi) {
  switch (mode) {
    case '1': detail::sort_keyed<'1'>(store, lo, hi); break;
    case '2': detail::sort_keyed<'2'>(store, lo, hi); break;
    case '3': detail::sort_keyed<'3'>(store, lo, hi); break;
    case '4': detail::sort_keyed<'4'>(store, lo, hi); break;
    default: break;
  }
}

}  // namespace sorter
