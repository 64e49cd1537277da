// Ranking the keys of a register file with memory bounded by the record
// count, whatever the keys' lengths. The keys are sorted by their first
// sixteen bytes; groups that tie there and whose keys go on are sorted again
// by the next sixteen, read afresh from the file, and so on until every
// group holds equal keys. The groups, in order, are the ranks.
#include "sorter/key_ranks.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "sorter/files.h"
#include "sorter/side_by_side.h"
#include "sorter/sort.h"

namespace sorter {

namespace {

// One key while ranks are worked out: sixteen of its bytes as two numbers
// that order as the bytes do, and the record it belongs to, whose top two
// bits hold the flags below.
#pragma pack(push, 4)
struct Item {
  std::uint64_t high, low;
  std::uint32_t tagged;
  std::uint32_t record() const { return tagged & ~flag_bits; }
  static constexpr std::uint32_t goes_on = 1u << 31;      // the key is longer than the bytes read so far
  static constexpr std::uint32_t group_start = 1u << 30;  // the first of a group of equal bytes
  static constexpr std::uint32_t flag_bits = goes_on | group_start;
};
#pragma pack(pop)
static_assert(sizeof(Item) == 20);

constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();
constexpr int chunk_bytes = 16;

std::uint64_t big_endian(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return __builtin_bswap64(v);
}

// Bytes 16r to 16r+15 of a record's comparable key into `item`, with the
// flag telling whether the key goes on past them.
void read_chunk(const unsigned char* record, char mode, int r, Item& item) {
  unsigned char key[text_key_size + 2 * chunk_bytes];
  int length = comparable_key(record, mode, key);
  int at = chunk_bytes * r;
  if (length < at) length = at;
  std::memset(key + length, 0, chunk_bytes);
  item.high = big_endian(key + at);
  item.low = big_endian(key + at + 8);
  item.tagged = (item.tagged & ~Item::goes_on) | (length >= at + chunk_bytes ? Item::goes_on : 0);
}

bool same_chunk(const Item& a, const Item& b) { return a.high == b.high && a.low == b.low; }
// A function object, so that the sorts inline it.
constexpr auto by_chunk = [](const Item& a, const Item& b) {
  return a.high < b.high || (a.high == b.high && a.low < b.low);
};

// Marks where the chunks change within items [begin, end).
void mark_groups(Item* begin, Item* end) {
  for (Item* p = begin; p < end; ++p) p->tagged &= ~Item::group_start;
  begin->tagged |= Item::group_start;
  for (Item* p = begin + 1; p < end; ++p)
    if (!same_chunk(*p, p[-1])) p->tagged |= Item::group_start;
}

// Calls f(begin, end) for each group of items [0, count).
template <class F>
void for_groups(Item* items, std::uint32_t count, F f) {
  for (std::uint32_t s = 0, e; s < count; s = e) {
    for (e = s + 1; e < count && !(items[e].tagged & Item::group_start);) ++e;
    f(items + s, items + e);
  }
}

bool open_group(const Item* begin, const Item* end) { return end - begin >= 2 && (begin->tagged & Item::goes_on); }

std::unique_ptr<Ranked[]> rank_values(int fd, std::int64_t first, std::uint32_t count) {
  std::unique_ptr<Ranked[]> ranked(new Ranked[count]);
  RecordReader reader(fd, first, count);
  for (std::uint32_t k = 0; k < count; ++k)
    ranked[k] = {static_cast<std::uint32_t>(record_value_key(reader.next()) + 32768), k};
  return ranked;
}

}  // namespace

int comparable_key(const unsigned char* record, char mode, unsigned char* out) {
  unsigned char* to = out;
  auto text = [&](int at) {
    for (int k = at; k < record_size && record[k] != 0; ++k) *to++ = static_cast<unsigned char>(detail::fold(record[k]));
  };
  const std::uint16_t number = static_cast<std::uint16_t>(record[key_number_at] | record[key_number_at + 1] << 8);
  auto digits = [&] {
    number_text(number, reinterpret_cast<char*>(to));
    to += 5;
  };
  switch (mode) {
    case '1':
      // Five digits always lead: their order is the number's.
      *to++ = static_cast<unsigned char>(number >> 8);
      *to++ = static_cast<unsigned char>(number);
      text(key_text_1_at);
      text(key_text_2_at);
      break;
    case '2':
      text(key_text_1_at);
      digits();
      text(key_text_2_at);
      break;
    case '4':
      text(key_text_2_at);
      digits();
      break;
    default:
      break;
  }
  *to = 0;
  return static_cast<int>(to - out);
}

std::unique_ptr<Ranked[]> rank_keys(int fd, char mode, std::int64_t first, std::uint32_t count) {
  if (mode == '3') return rank_values(fd, first, count);

  std::unique_ptr<Item[]> items(new Item[count]);
  {
    RecordReader reader(fd, first, count);
    for (std::uint32_t k = 0; k < count; ++k) {
      items[k].tagged = k;
      read_chunk(reader.next(), mode, 0, items[k]);
    }
  }
  std::sort(items.get(), items.get() + count, by_chunk);
  mark_groups(items.get(), items.get() + count);

  // Groups that tie on every byte read so far and go on are read further.
  // where[k]: the item of record k while its group is open.
  std::unique_ptr<std::uint32_t[]> where(new std::uint32_t[count]);
  for (int r = 1;; ++r) {
    std::fill(where.get(), where.get() + count, none);
    bool open = false;
    for_groups(items.get(), count, [&](Item* begin, Item* end) {
      if (!open_group(begin, end)) return;
      for (Item* p = begin; p < end; ++p) where[p->record()] = static_cast<std::uint32_t>(p - items.get());
      open = true;
    });
    if (!open) break;
    RecordReader reader(fd, first, count);
    for (std::uint32_t k = 0; k < count; ++k) {
      const unsigned char* record = reader.next();
      if (where[k] != none) read_chunk(record, mode, r, items[where[k]]);
    }
    for_groups(items.get(), count, [&](Item* begin, Item* end) {
      if (where[begin->record()] == none) return;
      std::sort(begin, end, by_chunk);
      mark_groups(begin, end);
    });
  }

  // The groups in order are the ranks; they wait by record in `where` while
  // the items give way.
  std::uint32_t rank = 0;
  for (std::uint32_t p = 0; p < count; ++p) {
    if (p > 0 && (items[p].tagged & Item::group_start)) ++rank;
    where[items[p].record()] = rank;
  }
  items.reset();
  std::unique_ptr<Ranked[]> ranked(new Ranked[count]);
  for (std::uint32_t k = 0; k < count; ++k) ranked[k] = {where[k], k};
  return ranked;
}

void sort_ranked(Ranked* items, std::uint32_t count) {
  RankView view{items};
  const std::int64_t last = std::int64_t{count} - 1;
  if (count < side_by_side_from) {
    partition_sort(view, 0, last);
    return;
  }
  auto [j, i] = partition(view, 0, last);
  side_by_side([&view, j = j] { partition_sort(view, 0, j); }, [&view, i = i, last] { partition_sort(view, i, last); });
}

}  // namespace sorter
