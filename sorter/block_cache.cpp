// The block cache of the sorter's working file: lookup through a small hash
// of block numbers, least-recently-used replacement, write-back of dirty
// blocks with pwrite.
#include "sorter/block_cache.h"

#include <algorithm>
#include <cstring>

#include "sorter/files.h"

namespace sorter {

BlockCache::BlockCache(int fd, std::int64_t records, std::size_t size)
    : fd_(fd), records_(records) {
  // At least three slots, because the victim search skips the two hinted slots and must still find
  // one; the default 28 MiB over 262,104-byte blocks gives 112 slots.
  std::size_t count = std::max<std::size_t>(size / block_bytes, 3);
  memory_.reset(new unsigned char[count * block_bytes]);
  slots_.resize(count);
  // The bucket count is the smallest power of two not below twice the slot count, so masking a
  // block number with size-1 picks a bucket; 112 slots give 256 buckets.
  std::size_t buckets = 1;
  while (buckets < 2 * count) buckets *= 2;
  buckets_.assign(buckets, -1);
}

// The last block may hold fewer records: with records_ = 2000, block 1 starts at record 1956 and
// covers min(1956, 44) = 44 records, so no byte past the file's records is read or written.
std::size_t BlockCache::bytes_of(std::int64_t b) const {
  std::int64_t first = b * block_records;
  return static_cast<std::size_t>(std::min<std::int64_t>(block_records, records_ - first)) * record_size;
}

void BlockCache::load(int slot, std::int64_t b) {
  read_all_at(fd_, memory_.get() + slot * block_bytes, bytes_of(b),
              static_cast<off_t>(b) * static_cast<off_t>(block_bytes), false);
}

void BlockCache::store(int slot) {
  Slot& s = slots_[slot];
  write_all_at(fd_, memory_.get() + slot * block_bytes, bytes_of(s.block),
               static_cast<off_t>(s.block) * static_cast<off_t>(block_bytes));
  s.dirty = false;
}

// Walks the bucket's chain through pointers to the links, so removing the head and removing a
// later slot are the same step; the slot must be in the chain of its block's bucket.
void BlockCache::unlink(int slot) {
  int* link = &buckets_[static_cast<std::size_t>(slots_[slot].block) & (buckets_.size() - 1)];
  while (*link != slot) link = &slots_[*link].next;
  *link = slots_[slot].next;
  slots_[slot].next = -1;
}

int BlockCache::lookup(std::int64_t b) {
  // A hit on the older hint swaps the two hints so it becomes the newer one; a hit on the newer
  // hint is answered in slot_of before lookup is called.
  if (b == hint_block_[1]) {
    std::swap(hint_block_[0], hint_block_[1]);
    std::swap(hint_slot_[0], hint_slot_[1]);
    slots_[hint_slot_[0]].last_use = ++clock_;
    return hint_slot_[0];
  }
  std::size_t bucket = static_cast<std::size_t>(b) & (buckets_.size() - 1);
  int slot = buckets_[bucket];
  while (slot >= 0 && slots_[slot].block != b) slot = slots_[slot].next;
  if (slot < 0) {
    // The victim is the least recently used slot other than the two hinted
    // ones, whose hits do not count as uses.
    int victim = -1;
    for (int k = 0; k < static_cast<int>(slots_.size()); ++k) {
      if (k == hint_slot_[0] || k == hint_slot_[1]) continue;
      if (victim < 0 || slots_[k].last_use < slots_[victim].last_use) victim = k;
    }
    Slot& v = slots_[victim];
    // A dirty block is written back before its slot is reused, and the slot leaves its chain
    // first; block = -1 keeps a slot whose load then throws out of every chain.
    if (v.block >= 0) {
      if (v.dirty) store(victim);
      unlink(victim);
      v.block = -1;
    }
    load(victim, b);
    v.block = b;
    v.next = buckets_[bucket];
    buckets_[bucket] = victim;
    slot = victim;
  }
  // Each return leaves this block as hint 0 and the one used before as hint 1, which slot_of
  // copies into read's quick path.
  slots_[slot].last_use = ++clock_;
  hint_block_[1] = hint_block_[0];
  hint_slot_[1] = hint_slot_[0];
  hint_block_[0] = b;
  hint_slot_[0] = slot;
  return slot;
}

void BlockCache::write(std::int64_t n, const unsigned char* record) {
  int slot = slot_of(n / block_records);
  std::memcpy(at(slot, n), record, record_size);
  slots_[slot].dirty = true;
}

void BlockCache::exchange(std::int64_t a, std::int64_t b) {
  int slot_a = slot_of(a / block_records);
  // Fetching b evicts neither of the two blocks used last, so a stays put.
  int slot_b = slot_of(b / block_records);
  unsigned char* pa = at(slot_a, a);
  unsigned char* pb = at(slot_b, b);
  Record held;
  std::memcpy(held, pa, record_size);
  // memmove, since a and b may name the same record.
  std::memmove(pa, pb, record_size);
  std::memcpy(pb, held, record_size);
  slots_[slot_a].dirty = true;
  slots_[slot_b].dirty = true;
}

void BlockCache::flush() {
  std::vector<int> dirty;
  for (int k = 0; k < static_cast<int>(slots_.size()); ++k)
    if (slots_[k].block >= 0 && slots_[k].dirty) dirty.push_back(k);
  // Written in block order, so the writes go through the file from front to back.
  std::sort(dirty.begin(), dirty.end(), [&](int a, int b) { return slots_[a].block < slots_[b].block; });
  for (int k : dirty) store(k);
}

}  // namespace sorter
