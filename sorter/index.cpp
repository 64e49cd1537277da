// Sorting the index file. A range that fits in the memory at hand is read
// whole, sorted by the steps in memory and written back; a larger one is
// partitioned by the very same steps through two windows on the file, one
// for each scan, until its parts fit. The parts of a partition never
// overlap, so two threads can take them in any order: they share a stack of
// the ranges left, since the pivot of a partition is one key out of the
// range and may leave one part far larger than the other. In memory, the
// two threads share the stack of one range.
#include "sorter/index.h"

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "sorter/sort.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sorter {

namespace {

// Which of n items (n <= 64) stop the scans of a pass: bit t of `up` is set
// where items[t]'s rank is not below the pivot, bit t of `down` where it is
// not above it. Four items are compared at once where the processor has
// vector instructions (every x86-64 has): the scans look at every item of
// a range in every pass, so this is the sort's inner loop.
struct Stops {
  std::uint64_t up = 0, down = 0;
};

Stops stops_of(const Ranked* items, int n, std::uint32_t pivot) {
  std::uint64_t below = 0, above = 0;
  int t = 0;
#if defined(__SSE2__)
  // Signed comparisons of ranks moved by 2^31 order them as unsigned ones.
  const __m128i bias = _mm_set1_epi32(static_cast<int>(0x80000000u));
  const __m128i p = _mm_xor_si128(_mm_set1_epi32(static_cast<int>(pivot)), bias);
  for (; t + 4 <= n; t += 4) {
    const __m128 a = _mm_loadu_ps(reinterpret_cast<const float*>(items + t));
    const __m128 b = _mm_loadu_ps(reinterpret_cast<const float*>(items + t + 2));
    const __m128i ranks = _mm_xor_si128(_mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))), bias);
    below |= static_cast<std::uint64_t>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(p, ranks)))) << t;
    above |= static_cast<std::uint64_t>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(ranks, p)))) << t;
  }
#endif
  for (; t < n; ++t) {
    below |= std::uint64_t{items[t].rank < pivot} << t;
    above |= std::uint64_t{items[t].rank > pivot} << t;
  }
  const std::uint64_t all = n == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
  return {~below & all, ~above & all};
}

// The low n bits of v in the other order.
std::uint64_t reversed(std::uint64_t v, int n) {
  v = (v >> 1 & 0x5555555555555555) | (v & 0x5555555555555555) << 1;
  v = (v >> 2 & 0x3333333333333333) | (v & 0x3333333333333333) << 2;
  v = (v >> 4 & 0x0F0F0F0F0F0F0F0F) | (v & 0x0F0F0F0F0F0F0F0F) << 4;
  return __builtin_bswap64(v) >> (64 - n);
}

// One pass of the steps over items lo..hi, its scans made a block of items
// at a time: `block(first, scan)` points to item `first` and those after it
// in its block, a block being `length` items (at most 64) counted from lo;
// `scan` is 0 for the upward scan and 1 for the downward one.
//
// The upward scan stops on each item whose rank is not below the pivot, the
// downward one on each whose rank is not above it, and each pair of stops
// is exchanged while they have not crossed. Items between the last two
// exchanged are as they were, so where the scans stop next does not hang
// on the exchanges: the stops of a block at each end are found at once, as
// bits, without a branch per item, and paired in order, while the blocks
// stay apart. The last items, fewer than a block between the two ends, are
// scanned from where the steps would be by the view's `finish`.
template <class View, class Blocks>
std::pair<std::int64_t, std::int64_t> partition_in_blocks(View& view, std::int64_t lo, std::int64_t hi, int length,
                                                          Blocks block) {
  const std::uint32_t pivot = view.pivot((lo + hi) / 2);
  std::int64_t left = lo, right = hi;  // the items not yet scanned
  std::int64_t left_base = 0, right_base = 0;
  Ranked* left_items = nullptr;   // item left_base + t at [t]
  Ranked* right_items = nullptr;  // item right_base - t at [-t]
  std::uint64_t left_stops = 0, right_stops = 0;  // bit t: item left_base + t, right_base - t
  std::int64_t i = lo, j = hi;
  bool exchanged = false;
  for (;;) {
    if (left_stops == 0) {
      if (right - left + 1 < length) break;
      left_base = left;
      left_items = block(left, 0);
      left_stops = stops_of(left_items, length, pivot).up;
      left += length;
    }
    if (right_stops == 0) {
      if (right - left + 1 < length) break;
      // The first block from the top may be short: blocks are counted from lo.
      const std::int64_t first = lo + (right - lo) / length * length;
      const int n = static_cast<int>(right - first + 1);
      right_base = right;
      Ranked* items = block(first, 1);
      right_items = items + (n - 1);
      right_stops = reversed(stops_of(items, n, pivot).down, n);
      right = first - 1;
    }
    while (left_stops != 0 && right_stops != 0) {
      const int l = std::countr_zero(left_stops), r = std::countr_zero(right_stops);
      std::swap(left_items[l], right_items[-r]);
      i = left_base + l + 1;
      j = right_base - r - 1;
      left_stops &= left_stops - 1;
      right_stops &= right_stops - 1;
      exchanged = true;
    }
  }
  if (exchanged && i > j) return {j, i};
  return view.finish(lo, hi, pivot, i, j);
}

}  // namespace

std::pair<std::int64_t, std::int64_t> RankView::partition(std::int64_t lo, std::int64_t hi) {
  if (hi - lo < 64) return finish(lo, hi, items[(lo + hi) / 2].rank, lo, hi);
  return partition_in_blocks(*this, lo, hi, 64, [this](std::int64_t first, int) { return items + first; });
}

// The steps from i and j, the stops of items i - 1 to j + 1 taken at once
// as bits when there are 64 of them or fewer. The upward scan cannot pass
// j + 1, nor the downward one i - 1: each holds an item that stops it,
// unless the scan's bound comes first.
std::pair<std::int64_t, std::int64_t> RankView::finish(std::int64_t lo, std::int64_t hi, std::uint32_t pivot,
                                                        std::int64_t i, std::int64_t j) {
  const std::int64_t base = std::max(lo, i - 1), top = std::min(hi, j + 1);
  if (top - base >= 64) return partition_from(*this, lo, hi, pivot, i, j);
  Ranked* at = items + base;
  auto [up, down] = stops_of(at, static_cast<int>(top - base + 1), pivot);  // bit t: item base + t
  // As numbers from base: the scans and their bounds.
  std::int64_t a = i - base, b = j - base;
  const std::int64_t a_most = hi - base, b_least = lo - base;
  do {
    const std::uint64_t ahead = up >> a;
    a = ahead ? std::min<std::int64_t>(a + std::countr_zero(ahead), a_most) : a_most;
    const std::uint64_t behind = down & ((std::uint64_t{2} << b) - 1);
    b = behind ? std::max<std::int64_t>(63 - std::countl_zero(behind), b_least) : b_least;
    if (a <= b) {
      // Item b now stops the upward scan, item a the downward one; what
      // else they stop neither scan looks at again.
      std::swap(at[a], at[b]);
      up |= std::uint64_t{1} << b;
      down |= std::uint64_t{1} << a;
      ++a;
      --b;
    }
  } while (a <= b);
  return {base + b, base + a};
}

namespace {

// Items lo..hi of the index file as the sort's steps see them, through two
// windows of a buffer: the upward scan keeps to one and the downward scan to
// the other, so each window moves through the range once per pass. Windows
// cover whole stretches of items counted from lo, cut at hi, so that nothing
// outside the range is written; a stretch is a whole number of the blocks
// that a pass takes at a time.
class DiskView {
 public:
  DiskView(File f, std::int64_t lo, std::int64_t hi, Ranked* buffer, std::size_t buffer_items)
      : f_(f), lo_(lo), hi_(hi), block_(static_cast<std::int64_t>(buffer_items / 2)) {
    if (block_ >= 64) block_ -= block_ % 64;
    window_[0].items = buffer;
    window_[1].items = buffer + block_;
  }

  std::pair<std::int64_t, std::int64_t> partition(std::int64_t lo, std::int64_t hi) {
    // A block is in the window that holds it, else read into the scan's own:
    // the other scan's block is never in the way.
    return partition_in_blocks(*this, lo, hi, static_cast<int>(std::min<std::int64_t>(block_, 64)),
                               [this](std::int64_t first, int scan) {
                                 Window* w = window_[0].holds(first)   ? &window_[0]
                                             : window_[1].holds(first) ? &window_[1]
                                                                       : &load(window_[scan], first);
                                 w->last_use = ++clock_;
                                 w->dirty = true;
                                 return w->items + (first - w->first);
                               });
  }

  std::uint32_t pivot(std::int64_t m) {
    Ranked item;
    read_all_at(f_, &item, sizeof item, offset_of(m));
    return item.rank;
  }
  std::pair<std::int64_t, std::int64_t> finish(std::int64_t lo, std::int64_t hi, std::uint32_t pivot, std::int64_t i,
                                               std::int64_t j) {
    return partition_from(*this, lo, hi, pivot, i, j);
  }
  bool below(std::int64_t n, std::uint32_t p) { return at(n, false).rank < p; }
  bool above(std::int64_t n, std::uint32_t p) { return at(n, false).rank > p; }
  void exchange(std::int64_t a, std::int64_t b) {
    Ranked& x = at(a, true);
    Ranked& y = at(b, true);  // leaves a's window alone: a's was used last
    std::swap(x, y);
  }

  // Writes back what the windows changed.
  void flush() {
    for (Window& w : window_) store(w);
  }

 private:
  // A window holds items first..first+size-1; size 0 while it holds none.
  struct Window {
    Ranked* items;
    std::int64_t first = 0;
    std::uint64_t size = 0;
    std::uint64_t last_use = 0;
    bool dirty = false;
    bool holds(std::int64_t n) const { return static_cast<std::uint64_t>(n - first) < size; }
  };

  Ranked& at(std::int64_t n, bool writing) {
    Window* w = &window_[0];
    if (!w->holds(n)) {
      w = &window_[1];
      if (!w->holds(n)) {
        w = &load(window_[0].last_use < window_[1].last_use ? window_[0] : window_[1], n);
      }
    }
    w->last_use = ++clock_;
    w->dirty = w->dirty || writing;
    return w->items[n - w->first];
  }
  // Puts in w the stretch of items that holds item n.
  Window& load(Window& w, std::int64_t n) {
    store(w);
    w.first = lo_ + (n - lo_) / block_ * block_;
    w.size = static_cast<std::uint64_t>(std::min(block_, hi_ + 1 - w.first));
    read_all_at(f_, w.items, sizeof(Ranked) * w.size, offset_of(w.first));
    return w;
  }
  void store(Window& w) {
    if (!w.dirty) return;
    write_all_at(f_, w.items, sizeof(Ranked) * w.size, offset_of(w.first));
    w.dirty = false;
  }

  File f_;
  std::int64_t lo_, hi_, block_;
  Window window_[2];
  std::uint64_t clock_ = 0;
};

// One pass of the steps over items lo..hi on the file; see partition.
std::pair<std::int64_t, std::int64_t> partition_on_file(File f, std::int64_t lo, std::int64_t hi, Ranked* buffer,
                                                         std::size_t buffer_items) {
  DiskView view(f, lo, hi, buffer, buffer_items);
  auto parts = partition(view, lo, hi);
  view.flush();
  return parts;
}

// The ranges of the index left to sort, shared by the threads that sort
// them.
class Ranges {
 public:
  Ranges(std::int64_t lo, std::int64_t hi) : left_{{lo, hi}} {}
  // A range to sort; false when every range is sorted, or a thread failed.
  bool take(std::pair<std::int64_t, std::int64_t>& range) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !left_.empty() || busy_ == 0 || failed_; });
    if (left_.empty() || failed_) return false;
    range = left_.back();
    left_.pop_back();
    ++busy_;
    return true;
  }
  void give(std::int64_t lo, std::int64_t hi) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      left_.push_back({lo, hi});
    }
    changed_.notify_one();
  }
  // The range taken last is sorted, or failed.
  void done(bool failed) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      --busy_;
      failed_ = failed_ || failed;
    }
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::pair<std::int64_t, std::int64_t>> left_;
  int busy_ = 0;
  bool failed_ = false;
};

// Sorts the ranges taken from `ranges` until none is left: a range of more
// than `most` items is partitioned by `split`, which returns {j, i} as
// partition does, and one part is left to whichever thread is free; a range
// of `most` items or fewer is sorted whole by `sort`.
template <class Split, class Sort>
void sort_ranges(Ranges& ranges, std::int64_t most, Split split, Sort sort) {
  std::pair<std::int64_t, std::int64_t> range;
  while (ranges.take(range)) {
    try {
      auto [lo, hi] = range;
      while (hi - lo + 1 > most) {
        auto [j, i] = split(lo, hi);
        // Going on with the smaller part keeps the stack within log2 of the items.
        if (j - lo < hi - i) {
          ranges.give(i, hi);
          hi = j;
        } else {
          ranges.give(lo, j);
          lo = i;
        }
      }
      if (lo < hi) sort(lo, hi);
    } catch (...) {
      ranges.done(true);
      throw;
    }
    ranges.done(false);
  }
}

// A buffer of `bytes` at most, for `count` items at most, and at least four
// for the windows' sake.
std::pair<std::unique_ptr<Ranked[]>, std::size_t> buffer_of(std::size_t bytes, std::int64_t count) {
  const std::size_t items = std::max<std::size_t>(std::min<std::size_t>(bytes / sizeof(Ranked), static_cast<std::size_t>(count)), 4);
  return {std::unique_ptr<Ranked[]>(new Ranked[items]), items};
}

}  // namespace

void sort_items(Ranked* items, std::uint32_t count, const Work& work) {
  if (count < 2) return;
  // With two threads, ranges of an eighth of the items or fewer are sorted
  // whole, larger ones shared out.
  Ranges ranges(0, std::int64_t{count} - 1);
  RankView view{items};
  const std::int64_t most = work.threads_for(count) == 1 ? count : std::max<std::int64_t>(count / 8, 2);
  on_threads(work, count, [&](int, int) {
    sort_ranges(
        ranges, most, [&](std::int64_t lo, std::int64_t hi) { return partition(view, lo, hi); },
        [&](std::int64_t lo, std::int64_t hi) { partition_sort(view, lo, hi); });
  });
}

void sort_index(File index, std::uint32_t count, const Work& work) {
  if (count < 2) return;
  if (std::uint64_t{count} * sizeof(Ranked) <= work.memory) {
    auto [buffer, items] = buffer_of(work.memory, count);
    read_all_at(index, buffer.get(), count * sizeof(Ranked), 0);
    sort_items(buffer.get(), count, work);
    write_all_at(index, buffer.get(), count * sizeof(Ranked), 0);
    return;
  }
  // Partitioned on the file, two ranges at a time, until the parts fit in
  // memory; then the parts are sorted in memory one after the other, each by
  // both threads, so that neither waits long for the other at the end.
  const auto most = static_cast<std::int64_t>(work.memory / sizeof(Ranked));
  std::vector<std::pair<std::int64_t, std::int64_t>> parts;
  std::mutex parts_mutex;
  Ranges ranges(0, std::int64_t{count} - 1);
  on_threads(work, count, [&](int, int threads) {
    auto [buffer, items] = buffer_of(work.memory / threads, count);
    sort_ranges(
        ranges, most,
        [&, b = buffer.get(), n = items](std::int64_t lo, std::int64_t hi) {
          return partition_on_file(index, lo, hi, b, n);
        },
        [&](std::int64_t lo, std::int64_t hi) {
          std::lock_guard<std::mutex> lock(parts_mutex);
          parts.push_back({lo, hi});
        });
  });
  auto [buffer, items] = buffer_of(work.memory, most);
  for (auto [lo, hi] : parts) {
    const auto n = static_cast<std::uint32_t>(hi - lo + 1);
    read_all_at(index, buffer.get(), n * sizeof(Ranked), offset_of(lo));
    sort_items(buffer.get(), n, work);
    write_all_at(index, buffer.get(), n * sizeof(Ranked), offset_of(lo));
  }
}

}  // namespace sorter
