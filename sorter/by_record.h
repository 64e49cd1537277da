// Pairs that come in any order, gathered into record order in a file: the
// ranks of the keys come out of their merge in the keys' order, and the
// places of the records out of the sorted index in the places' order, but
// both are wanted in the order of the records they belong to.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "sorter/files.h"
#include "sorter/index.h"
#include "sorter/work.h"

namespace sorter {

// Writes each pair put to it at the place of its record in `out`: records
// 0..count-1, each put exactly once. Pairs go through small stages to
// buckets of records, each bucket is then read back, put in order in memory
// and written again. Two threads may put pairs at once, each with its own
// set of stages (0 or 1).
class ByRecord {
 public:
  ByRecord(File out, std::uint32_t count, const Work& work);
  void put(Ranked pair, int set = 0) {
    const std::uint32_t b = pair.record >> bucket_bits_;
    const std::size_t s = static_cast<std::size_t>(set) * buckets_ + b;
    std::uint32_t& staged = staged_of(s);
    Ranked* to = &stages_[s * stage_items_ + staged];
    *to = pair;
    __builtin_prefetch(to + 8, 1);  // the stage's next line, long before it is wanted
    if (++staged == stage_items_) send(s, b);
  }
  // Writes what the stages hold, then puts every bucket in order. Throws IoError.
  void finish();

 private:
  void send(std::size_t s, std::uint32_t b);
  // How many pairs stage s holds. The counts of the two sets lie a cache line
  // apart, so that two threads counting do not take the line from each other.
  std::uint32_t& staged_of(std::size_t s) { return staged_[s < buckets_ ? s : s + 16]; }
  File out_;
  std::uint32_t count_;
  const Work& work_;
  int bucket_bits_;  // a bucket holds 2^bucket_bits_ records, the last one fewer
  std::uint32_t bucket_items_, buckets_, stage_items_;
  std::unique_ptr<Ranked[]> stages_;
  std::unique_ptr<std::uint32_t[]> staged_;
  std::unique_ptr<std::atomic<std::uint32_t>[]> sent_;  // pairs each bucket has been sent, by both sets
};

}  // namespace sorter
