// Placing records by a known order. Random reads or writes of single records
// would cost a system call each; instead the register file is read straight
// through, each record going to a small staging buffer for its region, and
// each region is then ordered in memory. With many records the register
// file is read in two halves at once, and the regions are ordered two at a
// time.
#include "sorter/placing.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "sorter/files.h"
#include "sorter/register.h"
#include "sorter/side_by_side.h"

namespace sorter {

namespace {

constexpr std::size_t stage_records = 256;  // 34,304 bytes

off_t offset_of(std::int64_t record) { return static_cast<off_t>(record) * record_size; }

// The layout of the sorted records in "sorted.dbb": regions of `size`
// records, the last one shorter.
struct Regions {
  int in, out;
  std::int64_t first;  // the first sorted record
  std::uint32_t count, size, regions;
  std::uint32_t records_in(std::uint32_t r) const { return std::min(count - r * size, size); }
  off_t offset(std::uint32_t r, std::uint32_t at) const { return offset_of(first + std::int64_t{r} * size + at); }
};

// Puts the records held in `from` at the places `to_place` gives them.
void order_region(const unsigned char* from, unsigned char* to, const std::uint32_t* to_place, std::uint32_t count) {
  for (std::uint32_t j = 0; j < count; ++j, from += record_size)
    std::memcpy(to + std::size_t{to_place[j]} * record_size, from, record_size);
}

// Sends sortable records begin..end-1 to their regions, in record order,
// each region's from `base[r]` on, and notes in `to_place` where each goes
// within its region.
void send_to_regions(const Regions& g, const std::uint32_t* place, std::uint32_t begin, std::uint32_t end,
                     const std::uint32_t* base, std::uint32_t* to_place) {
  std::unique_ptr<unsigned char[]> stages(new unsigned char[g.regions * stage_records * record_size]);
  std::vector<std::uint32_t> staged(g.regions, 0), sent(base, base + g.regions);
  auto send = [&](std::uint32_t r) {
    write_all_at(g.out, stages.get() + r * stage_records * record_size, std::size_t{staged[r]} * record_size,
                 g.offset(r, sent[r]));
    sent[r] += staged[r];
    staged[r] = 0;
  };
  RecordReader reader(g.in, g.first + begin, end - begin);
  for (std::uint32_t k = begin; k < end; ++k) {
    std::uint32_t r = place[k] / g.size;
    to_place[r * g.size + sent[r] + staged[r]] = place[k] - r * g.size;
    std::memcpy(stages.get() + (r * stage_records + staged[r]) * record_size, reader.next(), record_size);
    if (++staged[r] == stage_records) send(r);
  }
  for (std::uint32_t r = 0; r < g.regions; ++r)
    if (staged[r]) send(r);
}

// Reads back regions r, r + step, r + 2 step ..., puts each in order and
// writes it again.
void order_regions(const Regions& g, const std::uint32_t* to_place, std::uint32_t r, std::uint32_t step) {
  const std::size_t bytes = std::size_t{g.size} * record_size;
  std::unique_ptr<unsigned char[]> held(new unsigned char[bytes]);
  std::unique_ptr<unsigned char[]> ordered(new unsigned char[bytes]);
  for (; r < g.regions; r += step) {
    std::uint32_t records = g.records_in(r);
    read_all_at(g.out, held.get(), std::size_t{records} * record_size, g.offset(r, 0), false);
    order_region(held.get(), ordered.get(), to_place + r * g.size, records);
    write_all_at(g.out, ordered.get(), std::size_t{records} * record_size, g.offset(r, 0));
  }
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
  const auto size = static_cast<std::uint32_t>(std::min<std::size_t>(region_records, count));
  const Regions g{in, out, first, count, size, (count + size - 1) / size};

  if (g.regions == 1) {
    const std::size_t bytes = std::size_t{count} * record_size;
    std::unique_ptr<unsigned char[]> held(new unsigned char[bytes]);
    std::unique_ptr<unsigned char[]> ordered(new unsigned char[bytes]);
    read_all_at(in, held.get(), bytes, offset_of(first), true);
    order_region(held.get(), ordered.get(), place.get(), count);
    write_all_at(out, ordered.get(), bytes, offset_of(first));
    return;
  }

  std::unique_ptr<std::uint32_t[]> to_place(new std::uint32_t[count]);
  std::vector<std::uint32_t> base(g.regions, 0);
  if (count < side_by_side_from) {
    send_to_regions(g, place.get(), 0, count, base.data(), to_place.get());
    place.reset();
    order_regions(g, to_place.get(), 0, 1);
    return;
  }
  // The second half's records follow the first half's in each region.
  const std::uint32_t half = count / 2;
  for (std::uint32_t k = 0; k < half; ++k) ++base[place[k] / size];
  const std::vector<std::uint32_t> none(g.regions, 0);
  side_by_side([&] { send_to_regions(g, place.get(), 0, half, none.data(), to_place.get()); },
               [&] { send_to_regions(g, place.get(), half, count, base.data(), to_place.get()); });
  place.reset();
  side_by_side([&] { order_regions(g, to_place.get(), 0, 2); }, [&] { order_regions(g, to_place.get(), 1, 2); });
}

}  // namespace sorter
