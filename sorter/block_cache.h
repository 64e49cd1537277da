// A fixed-size cache of file blocks through which the sorter reads and writes
// the records of "sorted.dbb". A block holds a whole number of records, so a
// record never straddles two blocks; blocks are read with pread, written back
// with pwrite when they leave the cache dirty, and least recently used blocks
// leave first. Memory use is the cache's size, whatever the file's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "sorter/files.h"
#include "sorter/register.h"

namespace sorter {

class BlockCache {
 public:
  static constexpr int block_records = 4 * 489;  // 262,104 bytes
  static constexpr std::size_t block_bytes = std::size_t{block_records} * record_size;
  static constexpr std::size_t default_size = 28u << 20;

  // `records` is the number of records the file holds; none past it is read.
  BlockCache(int fd, std::int64_t records, std::size_t size = default_size);

  // Record n, good until the next call. Throws IoError.
  const unsigned char* read(std::int64_t n) {
    for (int h = 0; h < 2; ++h) {
      std::uint64_t k = static_cast<std::uint64_t>(n - quick_first_[h]);
      if (k < block_records) return quick_data_[h] + k * record_size;
    }
    return at(slot_of(n / block_records), n);
  }
  void write(std::int64_t n, const unsigned char* record);
  // Exchanges records a and b in place.
  void exchange(std::int64_t a, std::int64_t b);

  // Writes every dirty block back. Throws IoError.
  void flush();

 private:
  struct Slot {
    std::int64_t block = -1;
    std::uint64_t last_use = 0;
    int next = -1;  // next slot in the same hash bucket
    bool dirty = false;
  };

  int slot_of(std::int64_t b) {
    if (b == hint_block_[0]) return hint_slot_[0];
    int slot = lookup(b);
    for (int h = 0; h < 2; ++h) {
      quick_first_[h] = hint_block_[h] < 0 ? no_block : hint_block_[h] * block_records;
      quick_data_[h] = hint_slot_[h] < 0 ? nullptr : memory_.get() + hint_slot_[h] * block_bytes;
    }
    return slot;
  }
  unsigned char* at(int slot, std::int64_t n) {
    return memory_.get() + slot * block_bytes + n % block_records * record_size;
  }
  int lookup(std::int64_t b);
  std::size_t bytes_of(std::int64_t b) const;
  void load(int slot, std::int64_t b);
  void store(int slot);
  void unlink(int slot);

  int fd_;
  std::int64_t records_;
  std::unique_ptr<unsigned char[]> memory_;
  std::vector<Slot> slots_;
  std::vector<int> buckets_;
  std::uint64_t clock_ = 0;
  // The two blocks used last: the partition's two scans each stay in one.
  std::int64_t hint_block_[2] = {-1, -1};
  int hint_slot_[2] = {-1, -1};
  // First record and data of the two hinted blocks, for read's quick path:
  // the two scans of a partition alternate between them.
  static constexpr std::int64_t no_block = -(std::int64_t{1} << 40);
  std::int64_t quick_first_[2] = {no_block, no_block};
  unsigned char* quick_data_[2] = {nullptr, nullptr};
};

}  // namespace sorter
