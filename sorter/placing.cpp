// Placing records by a known order. Random reads or writes of single records
// would cost a system call each; instead the register file is read straight
// through, each record going to a small stage for its region of
// "sorted.dbb", written there when full. Each region is then put in order in
// place: through a mapping of the file, so that every record moves once, in
// the file's own pages; or, where the file cannot be mapped, read, ordered
// and written again. Regions are as large as the memory allows, and so
// stages as large and writes as few. With many records the register file is
// read in two halves at once, and the regions are ordered two at a time.
#include "sorter/placing.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "sorter/index.h"
#include "sorter/register.h"

namespace sorter {

namespace {

constexpr std::size_t stage_most = 1024;  // records: 137,216 bytes
constexpr std::size_t read_block = std::size_t{1} << 20;
// Memory a record takes while its region is ordered: held, where it goes
// and what comes there.
constexpr std::size_t ordered_bytes = record_size + 2 * sizeof(std::uint32_t);

off_t record_at(std::int64_t record) { return static_cast<off_t>(record) * record_size; }

// The layout of the sorted records in "sorted.dbb": regions of `size`
// records, the last one shorter. Beside them, `offsets` holds for each
// record sent to a region where it goes within the region, in the order
// the records were sent.
struct Regions {
  File in, out, places, offsets;
  std::int64_t first;  // the first sorted record
  std::uint32_t count, size, regions;
  std::uint32_t records_in(std::uint32_t r) const { return std::min(count - r * size, size); }
  off_t at(std::uint32_t r, std::uint32_t k) const { return record_at(first + std::int64_t{r} * size + k); }
  off_t offset_at(std::uint32_t r, std::uint32_t k) const {
    return static_cast<off_t>((std::uint64_t{r} * size + k) * sizeof(std::uint32_t));
  }
};

// Puts each of the n records held at the place `to` gives it, in place:
// `from` is for room, and ends with every entry n. Each record moves once,
// along the cycles of the order: into the place left by the record that
// went on, the one that comes there. The records of a region lie anywhere
// in it, so each move would wait on memory; the record a few moves ahead
// is asked for early.
void order_region(unsigned char* held, const std::uint32_t* to, std::uint32_t* from, std::uint32_t n) {
  constexpr int ahead = 8;
  auto at = [held](std::uint32_t k) { return held + std::size_t{k} * record_size; };
  auto fetch = [&](std::uint32_t k) { prefetch_record(at(k)); };
  for (std::uint32_t j = 0; j < n; ++j) from[to[j]] = j;
  Record first;
  for (std::uint32_t start = 0; start < n; ++start) {
    if (from[start] == n || from[start] == start) continue;
    std::memcpy(first, at(start), record_size);
    // `coming` runs `ahead` moves before the hole along the cycle.
    std::uint32_t coming = from[start];
    for (int k = 0; k < ahead && coming != start; ++k, coming = from[coming]) fetch(coming);
    std::uint32_t hole = start;
    for (std::uint32_t next = from[hole]; next != start; next = from[hole]) {
      if (coming != start) {
        fetch(coming);
        coming = from[coming];
      }
      std::memcpy(at(hole), at(next), record_size);
      from[hole] = n;
      hole = next;
    }
    std::memcpy(at(hole), first, record_size);
    from[hole] = n;
  }
}

// Sends sortable records begin..end-1 to their regions, in record order,
// each through a stage of its region in `stages` (`stage` records a region).
// `sent[r]` counts the records sent to region r by every thread: a stage
// takes its room there, and its offsets go to the same room, so the region
// is ordered whatever the order the stages came in.
void send_to_regions(const Regions& g, std::uint64_t begin, std::uint64_t end, std::uint32_t stage,
                     std::atomic<std::uint32_t>* sent) {
  std::unique_ptr<unsigned char[]> stages(new unsigned char[std::size_t{g.regions} * stage * record_size]);
  std::unique_ptr<std::uint32_t[]> offsets(new std::uint32_t[std::size_t{g.regions} * stage]);
  std::vector<std::uint32_t> staged(g.regions, 0);
  auto send = [&](std::uint32_t r) {
    const std::uint32_t at = sent[r].fetch_add(staged[r]);
    write_all_at(g.out, stages.get() + std::size_t{r} * stage * record_size, std::size_t{staged[r]} * record_size,
                 g.at(r, at));
    write_all_at(g.offsets, offsets.get() + std::size_t{r} * stage, staged[r] * sizeof(std::uint32_t),
                 g.offset_at(r, at));
    staged[r] = 0;
  };
  Reader records(g.in, record_size, record_at(g.first + static_cast<std::int64_t>(begin)), end - begin, read_block);
  Reader places(g.places, sizeof(Ranked), offset_of(begin), end - begin);
  for (std::uint64_t k = begin; k < end; ++k) {
    Ranked place;
    std::memcpy(&place, places.next(), sizeof place);
    const std::uint32_t r = place.rank / g.size;
    const std::size_t slot = std::size_t{r} * stage + staged[r];
    unsigned char* to = stages.get() + slot * record_size;
    std::memcpy(to, records.next(), record_size);
    // The stages are too many for the cache to keep: the place of the
    // region's next record is asked for now, long before it comes.
    prefetch_record(to + record_size);
    offsets[slot] = place.rank - r * g.size;
    if (++staged[r] == stage) send(r);
  }
  for (std::uint32_t r = 0; r < g.regions; ++r)
    if (staged[r]) send(r);
}

// Puts regions r, r + step, r + 2 step ... in order, through `mapped` where
// it can.
void order_regions(const Regions& g, Mapping& mapped, std::uint32_t r, std::uint32_t step) {
  std::unique_ptr<std::uint32_t[]> to(new std::uint32_t[g.size]), from(new std::uint32_t[g.size]);
  std::unique_ptr<unsigned char[]> held;  // for a file that cannot be mapped
  for (; r < g.regions; r += step) {
    const std::uint32_t n = g.records_in(r);
    const std::size_t bytes = std::size_t{n} * record_size;
    read_all_at(g.offsets, to.get(), n * sizeof(std::uint32_t), g.offset_at(r, 0));
    if (mapped.data() && mapped.bring_in(g.at(r, 0), bytes)) {
      order_region(mapped.data() + g.at(r, 0), to.get(), from.get(), n);
      mapped.let_go(g.at(r, 0), bytes);
      continue;
    }
    if (!held) held.reset(new unsigned char[std::size_t{g.size} * record_size]);
    read_all_at(g.out, held.get(), bytes, g.at(r, 0));
    order_region(held.get(), to.get(), from.get(), n);
    write_all_at(g.out, held.get(), bytes, g.at(r, 0));
  }
}

}  // namespace

void place_records(File in, File out, std::int64_t first, std::uint32_t count, File places,
                   const std::function<void()>& before_writing, const Work& work) {
  TempFile offsets(work.temp_dir);
  take_room(offsets.file(), std::uint64_t{count} * sizeof(std::uint32_t));
  before_writing();
  take_room(out, (static_cast<std::uint64_t>(first) + count) * record_size);
  if (first > 0) {
    std::vector<unsigned char> leading(static_cast<std::size_t>(first) * record_size);
    read_all_at(in, leading.data(), leading.size(), 0);
    write_all_at(out, leading.data(), leading.size(), 0);
  }
  if (count == 0) return;
  // A region, put in order, fills the memory of the thread that does it.
  const int threads = work.threads_for(count);
  const auto size =
      static_cast<std::uint32_t>(std::clamp<std::size_t>(work.memory / threads / ordered_bytes, 1, count));
  const std::uint32_t regions = (count - 1) / size + 1;
  const Regions g{in, out, places, offsets.file(), first, count, size, regions};

  // The stages of all regions, in all threads, fill the memory as well.
  const auto stage = static_cast<std::uint32_t>(
      std::clamp<std::size_t>(work.memory / threads / regions / (record_size + sizeof(std::uint32_t)), 1, stage_most));
  std::unique_ptr<std::atomic<std::uint32_t>[]> sent(new std::atomic<std::uint32_t>[regions]());
  by_halves(work, count, [&](std::uint64_t begin, std::uint64_t end, std::size_t) {
    send_to_regions(g, begin, end, stage, sent.get());
  });
  work.phase("ordering");
  Mapping mapped(out, static_cast<std::size_t>(record_at(first + count)));
  on_threads(work, count, [&](int part, int parts) { order_regions(g, mapped, part, parts); });
}

}  // namespace sorter
