// Placing records by a known order. Random reads or writes of single records
// would cost a system call each; instead the register file is read straight
// through, each record going to a small stage for its region, and each
// region is then ordered in memory, in place, so that regions are as large,
// and so stages as large and writes as few, as the memory allows. With many
// records the register file is read in two halves at once, and the regions
// are ordered two at a time.
#include "sorter/placing.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "sorter/index.h"
#include "sorter/register.h"

namespace sorter {

namespace {

constexpr std::size_t stage_most = 1024;  // records: 137,216 bytes
constexpr std::size_t per_record = record_size + 2 * sizeof(std::uint32_t);  // held, where it goes and what comes

off_t record_at(std::int64_t record) { return static_cast<off_t>(record) * record_size; }

// The layout of the sorted records in "sorted.dbb": regions of `size`
// records, the last one shorter. Beside them, `offsets` holds for each
// record sent to a region where it goes within the region, in the order
// the records were sent.
struct Regions {
  File in, out, places, offsets;
  std::int64_t first;  // the first sorted record
  std::uint32_t count, size, regions, stage;
  std::uint32_t records_in(std::uint32_t r) const { return std::min(count - r * size, size); }
  off_t at(std::uint32_t r, std::uint32_t k) const { return record_at(first + std::int64_t{r} * size + k); }
  off_t offset_at(std::uint32_t r, std::uint32_t k) const {
    return static_cast<off_t>((std::uint64_t{r} * size + k) * sizeof(std::uint32_t));
  }
};

// Puts each of the n records held at the place `to` gives it, in place:
// `from` is for room, and ends with every entry n. Each record moves once,
// along the cycles of the order: into the place left by the record that
// went on, the one that comes there.
void order_region(unsigned char* held, const std::uint32_t* to, std::uint32_t* from, std::uint32_t n) {
  auto at = [held](std::uint32_t k) { return held + std::size_t{k} * record_size; };
  for (std::uint32_t j = 0; j < n; ++j) from[to[j]] = j;
  Record first;
  for (std::uint32_t start = 0; start < n; ++start) {
    if (from[start] == n || from[start] == start) continue;
    std::memcpy(first, at(start), record_size);
    std::uint32_t hole = start;
    for (std::uint32_t next = from[hole]; next != start; next = from[hole]) {
      std::memcpy(at(hole), at(next), record_size);
      from[hole] = n;
      hole = next;
    }
    std::memcpy(at(hole), first, record_size);
    from[hole] = n;
  }
}

// Sends sortable records begin..end-1 to their regions, in record order.
// `sent[r]` counts the records sent to region r by every thread: a stage
// takes its room there, and its offsets go to the same room, so the region
// is ordered whatever the order the stages came in.
void send_to_regions(const Regions& g, std::uint64_t begin, std::uint64_t end, std::atomic<std::uint32_t>* sent) {
  std::unique_ptr<unsigned char[]> stages(new unsigned char[std::size_t{g.regions} * g.stage * record_size]);
  std::unique_ptr<std::uint32_t[]> offsets(new std::uint32_t[std::size_t{g.regions} * g.stage]);
  std::vector<std::uint32_t> staged(g.regions, 0);
  auto send = [&](std::uint32_t r) {
    const std::uint32_t at = sent[r].fetch_add(staged[r]);
    write_all_at(g.out, stages.get() + std::size_t{r} * g.stage * record_size, std::size_t{staged[r]} * record_size,
                 g.at(r, at));
    write_all_at(g.offsets, offsets.get() + std::size_t{r} * g.stage, staged[r] * sizeof(std::uint32_t),
                 g.offset_at(r, at));
    staged[r] = 0;
  };
  Reader records(g.in, record_size, record_at(g.first + static_cast<std::int64_t>(begin)), end - begin);
  Reader places(g.places, sizeof(Ranked), offset_of(begin), end - begin);
  for (std::uint64_t k = begin; k < end; ++k) {
    Ranked place;
    std::memcpy(&place, places.next(), sizeof place);
    const std::uint32_t r = place.rank / g.size;
    const std::size_t slot = std::size_t{r} * g.stage + staged[r];
    std::memcpy(stages.get() + slot * record_size, records.next(), record_size);
    offsets[slot] = place.rank - r * g.size;
    if (++staged[r] == g.stage) send(r);
  }
  for (std::uint32_t r = 0; r < g.regions; ++r)
    if (staged[r]) send(r);
}

// Reads back regions r, r + step, r + 2 step ..., puts each in order and
// writes it again.
void order_regions(const Regions& g, std::uint32_t r, std::uint32_t step) {
  const std::size_t bytes = std::size_t{g.size} * record_size;
  std::unique_ptr<unsigned char[]> held(new unsigned char[bytes]);
  std::unique_ptr<std::uint32_t[]> to(new std::uint32_t[g.size]), from(new std::uint32_t[g.size]);
  for (; r < g.regions; r += step) {
    const std::uint32_t n = g.records_in(r);
    read_all_at(g.out, held.get(), std::size_t{n} * record_size, g.at(r, 0));
    read_all_at(g.offsets, to.get(), n * sizeof(std::uint32_t), g.offset_at(r, 0));
    order_region(held.get(), to.get(), from.get(), n);
    write_all_at(g.out, held.get(), std::size_t{n} * record_size, g.at(r, 0));
  }
}

}  // namespace

void place_records(File in, File out, std::int64_t first, std::uint32_t count, File places,
                   const std::function<void()>& before_writing, const Work& work) {
  TempFile offsets(work.temp_dir);
  // The room taken now cannot run out once "sorted.dbb" is being written.
  if (count > 0 &&
      file_fallocate(offsets.file().fd, static_cast<off_t>(std::uint64_t{count} * sizeof(std::uint32_t))) != 0 &&
      errno != EOPNOTSUPP)
    throw IoError{"write", "temporary file", errno};
  before_writing();
  if (first > 0) {
    std::vector<unsigned char> leading(static_cast<std::size_t>(first) * record_size);
    read_all_at(in, leading.data(), leading.size(), 0);
    write_all_at(out, leading.data(), leading.size(), 0);
  }
  if (count == 0) return;
  // A region, read and put in order, fills the memory of the thread that
  // does it; the stages of all regions, in all threads, fill it as well.
  const int threads = work.threads_for(count);
  const auto size = static_cast<std::uint32_t>(std::clamp<std::size_t>(work.memory / threads / per_record, 1, count));
  const std::uint32_t regions = (count - 1) / size + 1;
  const auto stage = static_cast<std::uint32_t>(
      std::clamp<std::size_t>(work.memory / threads / regions / (record_size + sizeof(std::uint32_t)), 1, stage_most));
  const Regions g{in, out, places, offsets.file(), first, count, size, regions, stage};

  std::unique_ptr<std::atomic<std::uint32_t>[]> sent(new std::atomic<std::uint32_t>[regions]());
  by_halves(work, count,
            [&](std::uint64_t begin, std::uint64_t end, std::size_t) { send_to_regions(g, begin, end, sent.get()); });
  on_threads(work, count, [&](int part, int parts) { order_regions(g, part, parts); });
}

}  // namespace sorter
