// The sort held in memory; see in_memory.h.
#include "sorter/in_memory.h"

#include <memory>

#include "sorter/index.h"
#include "sorter/key_ranks.h"
#include "sorter/register.h"

namespace sorter {

namespace {

// The records after the first `first`, or zero when there are no more; for example, 10 records
// with first 3 give 7.
std::uint64_t sortable_of(std::uint64_t records, std::int64_t first) {
  return records > static_cast<std::uint64_t>(first) ? records - static_cast<std::uint64_t>(first) : 0;
}

}  // namespace

bool fits_in_memory(std::uint64_t records, std::int64_t first, char mode, const Work& work) {
  // Mode '3' ranks values straight from each record, so it holds no key bytes; the other modes
  // hold one key item of short_key_bytes per sortable record.
  const std::uint64_t per_key = sizeof(Ranked) + (mode == '3' ? 0 : short_key_bytes);
  return records * record_size + sortable_of(records, first) * per_key <= work.memory;
}

bool sort_in_memory(const unsigned char* held, std::uint64_t records, std::int64_t first, char mode, File out,
                    const std::function<void()>& before_writing, const Work& work) {
  const auto count = static_cast<std::uint32_t>(sortable_of(records, first));
  const std::uint64_t leading = records - count;
  const unsigned char* sortable = held + leading * record_size;
  std::unique_ptr<Ranked[]> items(new Ranked[count]);
  const std::uint64_t used = records * record_size + std::uint64_t{count} * sizeof(Ranked);
  work.phase("keys");
  // The keys get whatever memory is left after the records and the index. A false return comes
  // before before_writing and take_room, so `out` is still untouched.
  if (!rank_in_memory(sortable, count, mode, items.get(), work.memory > used ? work.memory - used : 0)) return false;
  work.phase("index");
  sort_items(items.get(), count, work);
  work.phase("placing");
  before_writing();
  take_room(out, records * record_size);
  Writer written(out, 0, std::size_t{1} << 20);
  // The leading records go out unchanged, ahead of the sorted ones.
  written.put(held, leading * record_size);
  // items[p].record counts from the first sortable record, so it is offset from `sortable`, not
  // from `held`.
  auto record = [&](std::uint32_t p) { return sortable + std::size_t{items[p].record} * record_size; };
  constexpr std::uint32_t ahead = 8;  // the records lie anywhere: each is asked for before it is wanted
  for (std::uint32_t p = 0; p < count; ++p) {
    if (p + ahead < count) prefetch_record(record(p + ahead));
    written.put(record(p), record_size);
  }
  written.flush();
  return true;
}

}  // namespace sorter
