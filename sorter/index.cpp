// Sorting the index file. A range that fits in the memory at hand is read
// whole, sorted by the steps in memory and written back; a larger one is
// partitioned by the very same steps through two windows on the file, one
// for each scan, until its parts fit.
#include "sorter/index.h"

#include <algorithm>
#include <cstddef>
#include <memory>

#include "sorter/side_by_side.h"
#include "sorter/sort.h"

namespace sorter {

namespace {

off_t offset_of(std::int64_t item) { return static_cast<off_t>(item) * static_cast<off_t>(sizeof(Ranked)); }

// Items lo..hi of the index file as the sort's steps see them, through two
// windows of a buffer: the upward scan keeps to one and the downward scan to
// the other, so each window moves through the range once per pass. Windows
// cover whole blocks counted from lo, cut at hi, so that nothing outside the
// range is written.
class DiskView {
 public:
  DiskView(File f, std::int64_t lo, std::int64_t hi, Ranked* buffer, std::size_t buffer_items)
      : f_(f), lo_(lo), hi_(hi), block_(static_cast<std::int64_t>(buffer_items / 2)) {
    window_[0].items = buffer;
    window_[1].items = buffer + block_;
  }

  std::uint32_t pivot(std::int64_t m) {
    Ranked item;
    read_all_at(f_, &item, sizeof item, offset_of(m));
    return item.rank;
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
        w = window_[0].last_use < window_[1].last_use ? &window_[0] : &window_[1];
        store(*w);
        w->first = lo_ + (n - lo_) / block_ * block_;
        w->size = static_cast<std::uint64_t>(std::min(block_, hi_ + 1 - w->first));
        read_all_at(f_, w->items, sizeof(Ranked) * w->size, offset_of(w->first));
      }
    }
    w->last_use = ++clock_;
    w->dirty = w->dirty || writing;
    return w->items[n - w->first];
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

// Sorts items lo..hi with `buffer_items` items of memory, as partition_sort
// would: the smaller part by recursion, the larger by the loop.
void sort_part(File f, std::int64_t lo, std::int64_t hi, Ranked* buffer, std::size_t buffer_items) {
  while (hi - lo + 1 > static_cast<std::int64_t>(buffer_items)) {
    auto [j, i] = partition_on_file(f, lo, hi, buffer, buffer_items);
    if (j - lo < hi - i) {
      sort_part(f, lo, j, buffer, buffer_items);
      lo = i;
    } else {
      sort_part(f, i, hi, buffer, buffer_items);
      hi = j;
    }
  }
  if (lo >= hi) return;
  const std::size_t n = static_cast<std::size_t>(hi - lo + 1);
  read_all_at(f, buffer, n * sizeof(Ranked), offset_of(lo));
  RankView view{buffer};
  partition_sort(view, 0, static_cast<std::int64_t>(n) - 1);
  write_all_at(f, buffer, n * sizeof(Ranked), offset_of(lo));
}

// A buffer of `bytes` at most, for `count` items at most, and at least four
// for the windows' sake.
std::pair<std::unique_ptr<Ranked[]>, std::size_t> buffer_of(std::size_t bytes, std::int64_t count) {
  const std::size_t items = std::max<std::size_t>(std::min<std::size_t>(bytes / sizeof(Ranked), static_cast<std::size_t>(count)), 4);
  return {std::unique_ptr<Ranked[]>(new Ranked[items]), items};
}

}  // namespace

void sort_index(File index, std::uint32_t count, const Work& work) {
  if (count < 2) return;
  const std::int64_t last = std::int64_t{count} - 1;
  auto [buffer, items] = buffer_of(work.memory, count);
  if (work.threads_for(count) == 1) {
    sort_part(index, 0, last, buffer.get(), items);
    return;
  }
  if (count <= items) {
    read_all_at(index, buffer.get(), count * sizeof(Ranked), 0);
    RankView view{buffer.get()};
    auto [j, i] = partition(view, 0, last);
    side_by_side([&view, j = j] { partition_sort(view, 0, j); },
                 [&view, i = i, last] { partition_sort(view, i, last); });
    write_all_at(index, buffer.get(), count * sizeof(Ranked), 0);
    return;
  }
  auto [j, i] = partition_on_file(index, 0, last, buffer.get(), items);
  buffer.reset();
  side_by_side(
      [&, j = j] {
        auto [own, own_items] = buffer_of(work.memory / 2, j + 1);
        sort_part(index, 0, j, own.get(), own_items);
      },
      [&, i = i] {
        auto [own, own_items] = buffer_of(work.memory / 2, last - i + 1);
        sort_part(index, i, last, own.get(), own_items);
      });
}

}  // namespace sorter
