// Placing records by a known order. Random reads or writes of single records
// would cost a system call each; instead the register file is read straight
// through, each record going to a small staging buffer for its region, and
// each region is then ordered in memory.
#include "sorter/placing.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "sorter/files.h"
#include "sorter/register.h"

namespace sorter {

namespace {

constexpr std::size_t stage_records = 489;  // 65,526 bytes

off_t offset_of(std::int64_t record) { return static_cast<off_t>(record) * record_size; }

// Puts the records held in `from` at the places `to_place` gives them.
void order_region(const unsigned char* from, unsigned char* to, const std::uint32_t* to_place, std::uint32_t count) {
  for (std::uint32_t j = 0; j < count; ++j, from += record_size)
    std::memcpy(to + std::size_t{to_place[j]} * record_size, from, record_size);
}

}  // namespace

void place_records(int in, int out, std::int64_t first, std::uint32_t count, std::unique_ptr<std::uint32_t[]> place,
                   std::size_t region_records) {
  if (first > 0) {
    std::vector<unsigned char> leading(static_cast<std::size_t>(first) * record_size);
    read_all_at(in, leading.data(), leading.size(), 0, true);
    write_all_at(out, leading.data(), leading.size(), 0);
  }
  if (count == 0) return;
  const std::uint32_t size = static_cast<std::uint32_t>(std::min<std::size_t>(region_records, count));
  const std::uint32_t regions = (count + size - 1) / size;
  const std::size_t region_bytes = std::size_t{size} * record_size;

  if (regions == 1) {
    std::unique_ptr<unsigned char[]> held(new unsigned char[region_bytes]);
    std::unique_ptr<unsigned char[]> ordered(new unsigned char[region_bytes]);
    read_all_at(in, held.get(), region_bytes, offset_of(first), true);
    order_region(held.get(), ordered.get(), place.get(), count);
    write_all_at(out, ordered.get(), region_bytes, offset_of(first));
    return;
  }

  // Each record goes to its region in record order, which is the order its
  // region's part of `to_place` (where each arrival goes within the region)
  // is written in. `sent` counts what each region has received.
  std::unique_ptr<std::uint32_t[]> to_place(new std::uint32_t[count]);
  {
    std::unique_ptr<unsigned char[]> stages(new unsigned char[regions * stage_records * record_size]);
    std::vector<std::uint32_t> staged(regions, 0), sent(regions, 0);
    auto send = [&](std::uint32_t r) {
      write_all_at(out, stages.get() + r * stage_records * record_size, std::size_t{staged[r]} * record_size,
                   offset_of(first + std::int64_t{r} * size + sent[r]));
      sent[r] += staged[r];
      staged[r] = 0;
    };
    RecordReader reader(in, first, count);
    for (std::uint32_t k = 0; k < count; ++k) {
      std::uint32_t r = place[k] / size;
      to_place[r * size + sent[r] + staged[r]] = place[k] - r * size;
      std::memcpy(stages.get() + (r * stage_records + staged[r]) * record_size, reader.next(), record_size);
      if (++staged[r] == stage_records) send(r);
    }
    for (std::uint32_t r = 0; r < regions; ++r)
      if (staged[r]) send(r);
  }
  place.reset();

  std::unique_ptr<unsigned char[]> held(new unsigned char[region_bytes]);
  std::unique_ptr<unsigned char[]> ordered(new unsigned char[region_bytes]);
  for (std::uint32_t r = 0; r < regions; ++r) {
    std::uint32_t begin = r * size, records = std::min(count - begin, size);
    std::size_t bytes = std::size_t{records} * record_size;
    read_all_at(out, held.get(), bytes, offset_of(first + begin), false);
    order_region(held.get(), ordered.get(), to_place.get() + begin, records);
    write_all_at(out, ordered.get(), bytes, offset_of(first + begin));
  }
}

}  // namespace sorter
