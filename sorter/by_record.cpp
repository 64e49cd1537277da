// Gathering pairs into record order; see by_record.h.
#include "sorter/by_record.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace sorter {

namespace {

// Puts the n pairs of records base..base+n-1 from `from` in the order of
// their records in `to`.
void order_bucket(const Ranked* from, Ranked* to, std::uint32_t n, std::uint32_t base) {
  for (std::uint32_t k = 0; k < n; ++k) to[from[k].record - base] = from[k];
}

}  // namespace

ByRecord::ByRecord(File out, std::uint32_t count, const Work& work)
    : out_(out), count_(count), work_(work) {
  // A bucket, read and put in order, takes at most the memory of the thread
  // that does it, and holds a power of two records, so that a shift finds
  // it; the two sets of stages take a quarter of the memory.
  const std::size_t per_thread = work.memory / work.threads_for(count) / 2 / sizeof(Ranked);
  const int most_bits = std::bit_width(std::max<std::size_t>(per_thread, 1)) - 1;  // 2^most_bits <= per_thread
  const int all_bits = std::bit_width(std::max<std::uint32_t>(count, 1) - 1);      // 2^all_bits >= count
  bucket_bits_ = std::min(most_bits, all_bits);
  bucket_items_ = std::uint32_t{1} << bucket_bits_;
  buckets_ = count == 0 ? 0 : (count - 1) / bucket_items_ + 1;
  const std::size_t stage = work.memory / 8 / sizeof(Ranked) / std::max<std::uint32_t>(buckets_, 1);
  stage_items_ = static_cast<std::uint32_t>(std::clamp<std::size_t>(stage, 1, 8192));
  stages_.reset(new Ranked[2 * std::size_t{buckets_} * stage_items_]);
  staged_.reset(new std::uint32_t[2 * std::size_t{buckets_} + 16]());
  sent_.reset(new std::atomic<std::uint32_t>[buckets_]());
}

void ByRecord::send(std::size_t s, std::uint32_t b) {
  std::uint32_t& staged = staged_of(s);
  const std::uint32_t at = sent_[b].fetch_add(staged);
  write_all_at(out_, stages_.get() + s * stage_items_, staged * sizeof(Ranked),
               offset_of(std::uint64_t{b} * bucket_items_ + at));
  staged = 0;
}

void ByRecord::finish() {
  for (std::size_t s = 0; s < 2 * std::size_t{buckets_}; ++s)
    if (staged_of(s)) send(s, static_cast<std::uint32_t>(s % buckets_));
  stages_.reset();
  auto order = [this](std::uint32_t b, std::uint32_t step) {
    const std::uint32_t most = std::min(bucket_items_, count_);
    std::unique_ptr<Ranked[]> held(new Ranked[most]), ordered(new Ranked[most]);
    for (; b < buckets_; b += step) {
      const std::uint32_t base = b * bucket_items_;
      const std::uint32_t n = std::min(bucket_items_, count_ - base);
      read_all_at(out_, held.get(), n * sizeof(Ranked), offset_of(base));
      order_bucket(held.get(), ordered.get(), n, base);
      write_all_at(out_, ordered.get(), n * sizeof(Ranked), offset_of(base));
    }
  };
  on_threads(work_, count_, order);
}

}  // namespace sorter
