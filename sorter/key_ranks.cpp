// Ranking the keys of a register file. Each key is held in its comparable
// form: its first sixteen bytes as two numbers that order as the bytes do,
// and the rest, if any, beside them. Runs of keys are sorted in memory,
// byte by byte from the first into buckets, so that keys are compared only
// within small buckets or past their sixteenth byte;
// when one run holds them all, the ranks are read off it; otherwise every
// run goes to a temporary file and the runs are merged, as many at a time
// as the memory allows, and the ranks are read off the last merge, which
// two threads share: one takes the keys below a middle key found from
// samples of the runs, the other the rest. A rank is the position of the
// first of its equal keys in the order of all keys, so neither thread waits
// for the other's count. The ranks are gathered into record order in the
// index file.
#include "sorter/key_ranks.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sorter/by_record.h"
#include "sorter/index.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sorter {

namespace {

constexpr int piece = 16;                          // leading key bytes held as two numbers
constexpr std::size_t entry_head = 4 + piece + 1;  // record, those bytes, length of the rest
constexpr std::size_t longest_entry = entry_head + text_key_size;
constexpr std::uint64_t sample_every = 4096;    // keys of a run between two samples

std::uint64_t big_endian(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return __builtin_bswap64(v);
}

// The rest of a key past its sixteenth byte: a length byte, then the bytes.
const unsigned char no_rest[1] = {0};

int compare_rests(const unsigned char* a, const unsigned char* b) {
  if (a[0] == 0 || b[0] == 0) return a[0] - b[0];  // most keys have no rest
  int c = std::memcmp(a + 1, b + 1, std::min(a[0], b[0]));
  return c != 0 ? c : a[0] - b[0];
}

// A key and its record. Bytes past the end of a key shorter than sixteen
// count as zeros, which orders it first as it should: no byte of a key is
// zero but the number's two in mode '1', which every key has.
struct Key {
  std::uint64_t high, low;
  const unsigned char* rest;
  std::uint32_t record;
};

int compare(const Key& a, const Key& b) {
  if (a.high != b.high) return a.high < b.high ? -1 : 1;
  if (a.low != b.low) return a.low < b.low ? -1 : 1;
  return compare_rests(a.rest, b.rest);
}

// A run of keys in memory: the keys from the front of a buffer, the rests
// of the longer ones from its back, until the two meet.
class RunMemory {
 public:
  explicit RunMemory(std::size_t bytes)
      : bytes_(std::max<std::size_t>(bytes, 2 * (sizeof(Item) + text_key_size))),
        buffer_(new unsigned char[bytes_]),
        top_(bytes_) {}

  // `key` has at least sixteen bytes, zeros after its `length`. False when
  // there is no room for it.
  bool add(const unsigned char* key, int length, std::uint32_t record) {
    const std::size_t rest = length > piece ? static_cast<std::size_t>(length - piece) : 0;
    const std::size_t room = rest ? rest + 1 : 0;
    if ((size_ + 1) * sizeof(Item) + room > top_) return false;
    Item& item = items()[size_++];
    item = {big_endian(key), big_endian(key + 8), record, 0};
    if (rest) {
      top_ -= room;
      buffer_[top_] = static_cast<unsigned char>(rest);
      std::memcpy(&buffer_[top_ + 1], key + piece, rest);
      item.rest = static_cast<std::uint32_t>(top_);
    }
    return true;
  }
  void sort() { sort_from(items(), size_, 0); }
  std::size_t size() const { return size_; }
  Key key(std::size_t k) const {
    const Item& item = items()[k];
    return {item.high, item.low, rest_of(item, buffer_.get()), item.record};
  }
  void clear() {
    size_ = 0;
    top_ = bytes_;
  }

 private:
  struct Item {
    std::uint64_t high, low;
    std::uint32_t record, rest;  // rest: where it is in the buffer, 0 when none
  };
  static const unsigned char* rest_of(const Item& item, const unsigned char* base) {
    return item.rest ? base + item.rest : no_rest;
  }
  bool less(const Item& a, const Item& b) const {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    return (a.rest | b.rest) != 0 && compare_rests(rest_of(a, buffer_.get()), rest_of(b, buffer_.get())) < 0;
  }
  // Byte `at` (0 to 15) of an item's key.
  static unsigned byte_of(const Item& item, int at) {
    const std::uint64_t half = at < 8 ? item.high : item.low;
    return static_cast<unsigned>(half >> (56 - 8 * (at % 8))) & 0xFF;
  }
  // Sorts n items that agree on their key's bytes before `at`: by their
  // byte `at` into 256 buckets in place, then each bucket by the next byte;
  // a few items, or items that agree on all sixteen, by comparison.
  void sort_from(Item* first, std::size_t n, int at) const {
    for (;; ++at) {
      if (n <= 32) {
        for (std::size_t k = 1; k < n; ++k) {
          const Item item = first[k];
          std::size_t m = k;
          for (; m > 0 && less(item, first[m - 1]); --m) first[m] = first[m - 1];
          first[m] = item;
        }
        return;
      }
      if (at == 16) {
        std::sort(first, first + n, [this](const Item& a, const Item& b) { return less(a, b); });
        return;
      }
      std::size_t count[256] = {};
      for (std::size_t k = 0; k < n; ++k) ++count[byte_of(first[k], at)];
      if (count[byte_of(first[0], at)] == n) continue;
      // Each item not yet in place changes places with the next free place
      // of its bucket, and the scan goes on past what it gets back, so that
      // one exchange does not wait for the one before; rounds repeat until
      // every bucket is full. Only the buckets in use are visited: often a
      // few of the 256.
      std::size_t next[256], end[256];
      unsigned used[256], buckets = 0;
      for (std::size_t b = 0, sum = 0; b < 256; ++b) {
        next[b] = sum;
        sum += count[b];
        end[b] = sum;
        if (count[b] != 0) used[buckets++] = static_cast<unsigned>(b);
      }
      for (bool left = true; left;) {
        left = false;
        for (unsigned u = 0; u < buckets; ++u) {
          const unsigned b = used[u];
          for (std::size_t k = next[b]; k < end[b]; ++k) std::swap(first[k], first[next[byte_of(first[k], at)]++]);
          left = left || next[b] < end[b];
        }
      }
      for (unsigned u = 0; u < buckets; ++u) {
        const unsigned b = used[u];
        if (count[b] > 1) sort_from(first + end[b] - count[b], count[b], at + 1);
      }
      return;
    }
  }
  Item* items() const { return reinterpret_cast<Item*>(buffer_.get()); }
  static_assert(sizeof(Item) == short_key_bytes);

  std::size_t bytes_;
  std::unique_ptr<unsigned char[]> buffer_;
  std::size_t size_ = 0, top_;
};

// A key kept apart from the buffer it came from; it copies as a value.
struct KeptKey {
  std::uint64_t high = 0, low = 0;
  unsigned char rest[text_key_size] = {};
  KeptKey& operator=(const Key& from) {
    high = from.high;
    low = from.low;
    std::memcpy(rest, from.rest, from.rest[0] + 1u);
    return *this;
  }
  Key key() const { return {high, low, rest, 0}; }
};

// Every sample_every-th key of a run, where its entry starts and how many
// entries come before it.
struct Sample {
  std::uint64_t high, low;
  std::string rest;
  off_t at;
  std::uint64_t before;
  Key key() const { return {high, low, reinterpret_cast<const unsigned char*>(rest.data()), 0}; }
};

// A sorted run in a temporary file: `count` entries in bytes at..end-1, each
// the record, the two numbers and the rest of a key.
struct Run {
  File file;
  off_t at, end;
  std::uint64_t count;
  std::vector<Sample> samples;
};

// Writes runs one after another to a file, taking their samples.
class RunWriter {
 public:
  explicit RunWriter(File f) : f_(f), out_(f, 0) {}
  void start(std::vector<Run>& runs) {
    runs.push_back({f_, out_.position(), 0, 0, {}});
    run_ = &runs.back();
  }
  void put(const Key& key) {
    if (run_->count % sample_every == 0)
      run_->samples.push_back({key.high, key.low, std::string(reinterpret_cast<const char*>(key.rest), key.rest[0] + 1u),
                               out_.position(), run_->count});
    unsigned char head[entry_head];
    std::memcpy(head, &key.record, 4);
    std::memcpy(head + 4, &key.high, 8);
    std::memcpy(head + 12, &key.low, 8);
    head[20] = key.rest[0];
    out_.put(head, entry_head);
    out_.put(key.rest + 1, key.rest[0]);
    ++run_->count;
  }
  void end() { run_->end = out_.position(); }
  void flush() { out_.flush(); }

 private:
  File f_;
  Writer out_;
  Run* run_ = nullptr;
};

// Runs of the keys of records begin..end-1, each as large as the memory
// holds: fill, sort, then write or use, and again.
class RunBuilder {
 public:
  RunBuilder(File in, char mode, std::int64_t first, std::uint64_t begin, std::uint64_t end, std::size_t memory)
      : records_(in, record_size, static_cast<off_t>((first + static_cast<std::int64_t>(begin)) * record_size),
                 end - begin),
        mode_(mode), next_(begin), end_(end),
        held_(static_cast<std::size_t>(std::min<std::uint64_t>(memory, (end - begin) * (32 + text_key_size)))) {}

  // Fills the memory with the next run and sorts it; false when no record is left.
  bool next_run() {
    held_.clear();
    if (next_ == end_ && !pending_) return false;
    if (pending_) {
      held_.add(key_, length_, static_cast<std::uint32_t>(next_ - 1));
      pending_ = false;
    }
    for (; next_ < end_; ++next_) {
      length_ = comparable_key(records_.next(), mode_, key_);
      std::memset(key_ + length_, 0, piece);
      if (!held_.add(key_, length_, static_cast<std::uint32_t>(next_))) {
        pending_ = true;
        ++next_;
        break;
      }
    }
    held_.sort();
    return true;
  }
  bool last_run() const { return next_ == end_ && !pending_; }
  const RunMemory& held() const { return held_; }

  void write_run(RunWriter& out, std::vector<Run>& runs) {
    out.start(runs);
    for (std::size_t k = 0; k < held_.size(); ++k) out.put(held_.key(k));
    out.end();
  }

 private:
  Reader records_;
  char mode_;
  std::uint64_t next_, end_;
  RunMemory held_;
  unsigned char key_[text_key_size + piece];
  int length_ = 0;
  bool pending_ = false;  // key_ holds the key of record next_ - 1, which did not fit
};

// Reads the entries of a run through a buffer of its own.
class RunReader {
 public:
  RunReader(const Run& run, std::size_t buffer_bytes)
      : f_(run.file), at_(run.at), end_(run.end), left_(run.count),
        size_(std::max(buffer_bytes, 2 * longest_entry)), buffer_(new unsigned char[size_]) {}

  // Where the next entry starts in the file.
  off_t position() const { return at_ - static_cast<off_t>(held_ - used_); }
  // The next key; its rest stays good until the next call.
  bool next(Key& key) {
    if (left_ == 0) return false;
    if (held_ - used_ < longest_entry && at_ < end_) refill();
    const unsigned char* e = buffer_.get() + used_;
    // Runs are read side by side, more of them than the cache follows.
    __builtin_prefetch(e + 4 * 64);
    std::memcpy(&key.record, e, 4);
    std::memcpy(&key.high, e + 4, 8);
    std::memcpy(&key.low, e + 12, 8);
    key.rest = e + 20;
    used_ += entry_head + e[20];
    --left_;
    return true;
  }

 private:
  void refill() {
    const std::size_t kept = held_ - used_;
    std::memmove(buffer_.get(), buffer_.get() + used_, kept);
    const std::size_t n = static_cast<std::size_t>(std::min<off_t>(static_cast<off_t>(size_ - kept), end_ - at_));
    read_all_at(f_, buffer_.get() + kept, n, at_);
    at_ += static_cast<off_t>(n);
    held_ = kept + n;
    used_ = 0;
  }

  File f_;
  off_t at_, end_;
  std::uint64_t left_;
  std::size_t size_;
  std::unique_ptr<unsigned char[]> buffer_;
  std::size_t used_ = 0, held_ = 0;
};

// Merges runs[begin..end) into one stream of keys in order, handed to
// `sink` one by one, within `memory` bytes. The runs' next keys meet in a
// tree of matches that keeps the loser of each: a key taken is replaced by
// the next of its run, which plays only the matches on its way to the top.
template <class Sink>
void merge(const std::vector<Run>& runs, std::size_t begin, std::size_t end, std::size_t memory, Sink&& sink) {
  // A run that has ended shows a key after every key: no rest is as long.
  static const std::array<unsigned char, 256> past_rest = [] {
    std::array<unsigned char, 256> bytes;
    bytes.fill(255);
    return bytes;
  }();
  const Key past{~std::uint64_t{0}, ~std::uint64_t{0}, past_rest.data(), 0};
  const std::size_t n = end - begin;
  std::vector<RunReader> readers;
  std::vector<Key> heads(n);
  for (std::size_t r = 0; r < n; ++r) {
    readers.emplace_back(runs[begin + r], memory / n);
    if (!readers[r].next(heads[r])) heads[r] = past;
  }
  auto wins = [&](std::size_t a, std::size_t b) { return compare(heads[a], heads[b]) <= 0; };
  // Node k's children are 2k and 2k + 1; nodes n to 2n - 1 are the runs.
  std::vector<std::size_t> loser(n), winner(2 * n);
  for (std::size_t r = 0; r < n; ++r) winner[n + r] = r;
  for (std::size_t k = n; k-- > 1;) {
    const std::size_t a = winner[2 * k], b = winner[2 * k + 1];
    winner[k] = wins(a, b) ? a : b;
    loser[k] = wins(a, b) ? b : a;
  }
  std::size_t top = n == 1 ? 0 : winner[1];
  while (heads[top].rest != past.rest) {
    sink(heads[top]);
    // A next key equal to the one taken is still the least: no match to play.
    const std::uint64_t high = heads[top].high, low = heads[top].low;
    const bool short_key = heads[top].rest[0] == 0;
    if (!readers[top].next(heads[top])) heads[top] = past;
    if (short_key && heads[top].high == high && heads[top].low == low && heads[top].rest[0] == 0) continue;
    for (std::size_t k = (n + top) / 2; k >= 1; k /= 2)
      if (wins(loser[k], top)) std::swap(loser[k], top);
  }
}

// Hands out to `put` the ranks of keys that come in order from position
// `at` of the order of all keys on: equal keys share the position of the
// first of them.
template <class Put>
class Ranker {
 public:
  Ranker(Put put, std::uint64_t at) : put_(put), at_(at) {}
  void operator()(const Key& key) {
    if (!started_ || compare(key, last_.key()) != 0) {
      rank_ = static_cast<std::uint32_t>(at_);
      started_ = true;
      last_ = key;
    }
    put_(Ranked{rank_, key.record});
    ++at_;
  }

 private:
  Put put_;
  std::uint64_t at_;
  KeptKey last_;
  std::uint32_t rank_ = 0;
  bool started_ = false;
};

// A ranker that hands its ranks to stage set `set` of `out`.
auto ranker_to(ByRecord& out, int set, std::uint64_t at) {
  return Ranker([&out, set](Ranked item) { out.put(item, set); }, at);
}

// The runs cut at the first key not below `middle`: the parts below it,
// and the parts from it on, with how many keys the lower parts hold.
struct Halves {
  std::vector<Run> lower, upper;
  std::uint64_t lower_count = 0;
};

Halves cut_runs(const std::vector<Run>& runs, const Key& middle) {
  Halves h;
  for (const Run& run : runs) {
    // From the last sample below the middle, read on to the first key that is not.
    auto past = std::partition_point(run.samples.begin(), run.samples.end(),
                                     [&](const Sample& s) { return compare(s.key(), middle) < 0; });
    off_t at = run.at;
    std::uint64_t before = 0;
    if (past != run.samples.begin()) {
      at = past[-1].at;
      before = past[-1].before;
      RunReader reader({run.file, at, run.end, run.count - before, {}}, 64u << 10);
      Key key;
      for (;;) {
        at = reader.position();
        if (!reader.next(key) || compare(key, middle) >= 0) break;
        ++before;
      }
    }
    h.lower.push_back({run.file, run.at, at, before, {}});
    h.upper.push_back({run.file, at, run.end, run.count - before, {}});
    h.lower_count += before;
  }
  return h;
}

// Merges the runs down to as many as can be merged at once, then ranks them.
void merge_runs(std::vector<Run> runs, std::uint32_t count, ByRecord& out, const Work& work) {
  const std::size_t fan_in = std::max<std::size_t>(2, work.memory / 2 / (64u << 10));
  std::unique_ptr<TempFile> level;
  while (runs.size() > fan_in) {
    auto next_level = std::make_unique<TempFile>(work.temp_dir);
    RunWriter merged(next_level->file());
    std::vector<Run> next_runs;
    for (std::size_t begin = 0; begin < runs.size(); begin += fan_in) {
      merged.start(next_runs);
      merge(runs, begin, std::min(runs.size(), begin + fan_in), work.memory / 2,
            [&](const Key& key) { merged.put(key); });
      merged.end();
    }
    merged.flush();
    runs = std::move(next_runs);
    level = std::move(next_level);
  }
  if (work.threads_for(count) == 1) {
    merge(runs, 0, runs.size(), work.memory / 2, ranker_to(out, 0, 0));
    return;
  }
  // The middle of all the runs' samples; the cut needs nothing more of
  // them, nor of the runs, so they go before the merges take their memory.
  std::vector<const Sample*> samples;
  for (const Run& run : runs)
    for (const Sample& sample : run.samples) samples.push_back(&sample);
  auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
  std::nth_element(samples.begin(), middle, samples.end(),
                   [](const Sample* a, const Sample* b) { return compare(a->key(), b->key()) < 0; });
  const Halves h = cut_runs(runs, (*middle)->key());
  samples = {};
  runs = {};
  side_by_side(
      [&] { merge(h.lower, 0, h.lower.size(), work.memory / 4, ranker_to(out, 0, 0)); },
      [&] { merge(h.upper, 0, h.upper.size(), work.memory / 4, ranker_to(out, 1, h.lower_count)); });
}

// A value key's rank: the values, from -32768 up, are their own order.
Ranked value_rank(const unsigned char* record, std::uint64_t k) {
  return {static_cast<std::uint32_t>(record_value_key(record) + 32768), static_cast<std::uint32_t>(k)};
}

void rank_values(File in, std::int64_t first, std::uint32_t count, File index, const Work& work) {
  by_halves(work, count, [&](std::uint64_t begin, std::uint64_t end, std::size_t) {
    Reader records(in, record_size, static_cast<off_t>((first + static_cast<std::int64_t>(begin)) * record_size),
                   end - begin);
    Writer out(index, offset_of(begin));
    for (std::uint64_t k = begin; k < end; ++k) {
      const Ranked item = value_rank(records.next(), k);
      out.put(&item, sizeof item);
    }
    out.flush();
  });
}

}  // namespace

namespace {

// Appends the text at `at` of the record, up to its NUL or the record's end,
// its letters folded. Sixteen bytes at a time where the processor has vector
// instructions, each whole block before the NUL stored at once.
unsigned char* append_folded(const unsigned char* record, int at, unsigned char* to) {
  int k = at;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; k + 16 <= record_size; k += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(record + k));
    // Moved so that 'A' is the least signed byte: 'A' to 'Z' are then below -102.
    const __m128i moved = _mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80 - 'A')));
    const __m128i capital = _mm_cmplt_epi8(moved, _mm_set1_epi8(static_cast<char>(0x80 + 26)));
    v = _mm_add_epi8(v, _mm_and_si128(capital, _mm_set1_epi8(32)));
    const int nul = _mm_movemask_epi8(_mm_cmpeq_epi8(v, zero));
    if (nul != 0) {
      unsigned char block[16];
      _mm_storeu_si128(reinterpret_cast<__m128i*>(block), v);
      const int n = std::countr_zero(static_cast<unsigned>(nul));
      std::memcpy(to, block, static_cast<std::size_t>(n));
      return to + n;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), v);
    to += 16;
  }
#endif
  for (; k < record_size && record[k] != 0; ++k) *to++ = static_cast<unsigned char>(detail::fold(record[k]));
  return to;
}

}  // namespace

int comparable_key(const unsigned char* record, char mode, unsigned char* out) {
  unsigned char* to = out;
  auto text = [&](int at) { to = append_folded(record, at, to); };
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

void rank_keys(File in, char mode, std::int64_t first, std::uint32_t count, File index, const Work& work) {
  if (mode == '3') {
    rank_values(in, first, count, index, work);
    return;
  }
  std::optional<ByRecord> out;
  std::vector<Run> runs;
  std::vector<std::unique_ptr<TempFile>> files;
  if (work.threads_for(count) == 1) {
    // The stages of `out` take a quarter of the memory, the run being built the rest.
    out.emplace(index, count, work);
    RunBuilder builder(in, mode, first, 0, count, work.memory / 4 * 3);
    builder.next_run();
    if (builder.last_run()) {
      work.phase("ranks");
      auto ranker = ranker_to(*out, 0, 0);
      for (std::size_t k = 0; k < builder.held().size(); ++k) ranker(builder.held().key(k));
    } else {
      files.push_back(std::make_unique<TempFile>(work.temp_dir));
      RunWriter written(files[0]->file());
      do builder.write_run(written, runs);
      while (builder.next_run());
      written.flush();
    }
  } else {
    // Each half of the records has its own file of runs, and half the
    // memory; the stages of `out` are made once the runs are written.
    for (int t = 0; t < 2; ++t) files.push_back(std::make_unique<TempFile>(work.temp_dir));
    std::vector<Run> half_runs[2];
    by_halves(work, count, [&](std::uint64_t begin, std::uint64_t end, std::size_t memory) {
      const int t = begin == 0 ? 0 : 1;
      RunBuilder builder(in, mode, first, begin, end, memory);
      RunWriter written(files[t]->file());
      while (builder.next_run()) builder.write_run(written, half_runs[t]);
      written.flush();
    });
    runs = std::move(half_runs[0]);
    runs.insert(runs.end(), std::make_move_iterator(half_runs[1].begin()),
                std::make_move_iterator(half_runs[1].end()));
    out.emplace(index, count, work);
  }
  if (!runs.empty()) {
    work.phase("ranks");
    merge_runs(std::move(runs), count, *out, work);
  }
  files.clear();
  out->finish();
}

bool rank_in_memory(const unsigned char* records, std::uint32_t count, char mode, Ranked* items, std::size_t memory) {
  auto record = [records](std::uint32_t k) { return records + std::size_t{k} * record_size; };
  if (mode == '3') {
    for (std::uint32_t k = 0; k < count; ++k) items[k] = value_rank(record(k), k);
    return true;
  }
  RunMemory held(memory);
  unsigned char key[text_key_size + piece];
  for (std::uint32_t k = 0; k < count; ++k) {
    const int length = comparable_key(record(k), mode, key);
    std::memset(key + length, 0, piece);
    if (!held.add(key, length, k)) return false;
  }
  held.sort();
  Ranker ranker([items](Ranked item) { items[item.record] = item; }, 0);
  for (std::size_t k = 0; k < held.size(); ++k) ranker(held.key(k));
  return true;
}

}  // namespace sorter
