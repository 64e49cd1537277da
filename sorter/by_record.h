// Pairs that come in any order, gathered into record order in a file: the
// ranks of the keys come out of their merge in the keys' order, and the
// places of the records out of the sorted index in the places' order, but
// both are wanted in the order of the records they belong to.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "sorter/files.h"
#include "sorter/index.h"
#include "sorter/work.h"

namespace sorter {

// Writes each pair put to it at the place of its record in `out`: records
// 0..count-1, each put exactly once. Pairs go through small stages to
// buckets of records, each bucket is then read back, put in order in memory
// and written again.
class ByRecord {
 public:
  ByRecord(File out, std::uint32_t count, const Work& work);
  void put(Ranked pair) {
    const std::uint32_t b = pair.record / bucket_items_;
    stages_[std::size_t{b} * stage_items_ + staged_[b]] = pair;
    if (++staged_[b] == stage_items_) send(b);
  }
  // Writes what the stages hold, then puts every bucket in order. Throws IoError.
  void finish();

 private:
  void send(std::uint32_t b);
  File out_;
  std::uint32_t count_;
  const Work& work_;
  std::uint32_t bucket_items_, buckets_, stage_items_;
  std::unique_ptr<Ranked[]> stages_;
  std::vector<std::uint32_t> staged_, sent_;
};

}  // namespace sorter
