// The mapped and stdio renderings of qorder's steps; see renderings.h. They
// share the sort itself (sorter/sort.h) and differ only in the record store.
#include "renderings.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "sorter/register.h"
#include "sorter/sort.h"

namespace bench {

namespace {

using sorter::record_size;

// Record n starts at byte n * record_size of the mapping, and read returns a pointer into the
// mapping itself, so its bytes change when that record is written.
struct MappedStore {
  unsigned char* base;
  const unsigned char* read(std::int64_t n) { return base + n * record_size; }
  void write(std::int64_t n, const unsigned char* r) { std::memcpy(base + n * record_size, r, record_size); }
  void exchange(std::int64_t a, std::int64_t b) {
    sorter::Record held;
    std::memcpy(held, base + a * record_size, record_size);
    // memmove, not memcpy, because a and b may be the same record, and then source and destination
    // overlap.
    std::memmove(base + a * record_size, base + b * record_size, record_size);
    std::memcpy(base + b * record_size, held, record_size);
  }
};

// Every key read is a seek from the start and a 134-byte read, every record
// written a seek and a 134-byte write.
struct StdioStore {
  std::FILE* file;
  sorter::Record buffer;
  const unsigned char* read(std::int64_t n) {
    std::fseek(file, static_cast<long>(n * record_size), SEEK_SET);
    // A short read, such as one past the end of the file, gives a record of zeros rather than the
    // bytes left from the read before.
    if (std::fread(buffer, record_size, 1, file) != 1) std::memset(buffer, 0, record_size);
    return buffer;
  }
  void write(std::int64_t n, const unsigned char* r) {
    std::fseek(file, static_cast<long>(n * record_size), SEEK_SET);
    std::fwrite(r, record_size, 1, file);
  }
};

}  // namespace

int run_mapped(const char* name, char mode) {
  int in = open(name, O_RDONLY);
  int out = open("sorted.dbb", O_RDWR | O_CREAT | O_TRUNC, 0666);
  if (in < 0 || out < 0) return 1;
  // The buffer holds 8192 whole records, so a full buffer never splits a record.
  std::vector<unsigned char> buffer(std::size_t{8192} * record_size);
  std::size_t held = 0;
  std::int64_t count = 0;
  for (;;) {
    ssize_t n = read(in, buffer.data() + held, buffer.size() - held);
    if (n < 0) return 1;
    held += static_cast<std::size_t>(n);
    // Reads go on until the buffer is full or the input ends. Only then is the buffer written out.
    if (n > 0 && held < buffer.size()) continue;
    // Only whole records are written. At the end of the input, a trailing piece shorter than 134
    // bytes is dropped.
    std::size_t whole = held / record_size * record_size;
    if (write(out, buffer.data(), whole) != static_cast<ssize_t>(whole)) return 1;
    count += static_cast<std::int64_t>(whole / record_size);
    if (n == 0) break;
    held = 0;
  }
  close(in);
  const std::int64_t first = sorter::first_sorted_record(name);
  // The sort runs only when there are at least two records from first to the last one. For
  // example, first 1 and count 2 give 1 > 1, so nothing is sorted, and no zero-length map is
  // tried.
  if (count - 1 > first) {
    std::size_t length = static_cast<std::size_t>(count) * record_size;
    // MAP_SHARED makes the sort's writes land in sorted.dbb itself.
    void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, out, 0);
    if (base == MAP_FAILED) return 1;
    MappedStore store{static_cast<unsigned char*>(base)};
    sorter::sort_range(store, mode, first, count - 1);
    munmap(base, length);
  }
  return close(out) == 0 ? 0 : 1;
}

int run_stdio(const char* name, char mode) {
  std::FILE* out = std::fopen("sorted.dbb", "w+b");
  if (!out) return 1;
  std::FILE* in = std::fopen(name, "rb");
  if (!in) return 1;
  sorter::Record r;
  std::int64_t count = 0;
  // As in run_mapped, a trailing partial record is not copied.
  while (std::fread(r, record_size, 1, in) == 1) {
    ++count;
    std::fwrite(r, record_size, 1, out);
  }
  std::fclose(in);
  std::fclose(out);
  // The copy is reopened "r+b" so the sort can read and rewrite it in place without truncating it.
  out = std::fopen("sorted.dbb", "r+b");
  if (!out) return 1;
  StdioStore store{out, {}};
  sorter::sort_range(store, mode, sorter::first_sorted_record(name), count - 1);
  return std::fclose(out) == 0 ? 0 : 1;
}

}  // namespace bench
