// The sorter's main sequence. The register file is only ever read. When the
// index of its keys fits in memory, the order is worked out on the index and
// the records are written once to their places in "sorted.dbb"; otherwise
// the whole records are copied into "sorted.dbb", and the copy is reopened
// and sorted in place through the block cache. Both run the same steps and
// leave the same file, with the leading records where they were. Every
// failure is reported in the form "text: system error text" and ends with
// status 1.
#include "sorter/qorder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "sorter/block_cache.h"
#include "sorter/files.h"
#include "sorter/key_ranks.h"
#include "sorter/placing.h"
#include "sorter/register.h"
#include "sorter/sort.h"

namespace sorter {

namespace {

constexpr char sorted_name[] = "sorted.dbb";
constexpr int copy_records = 4096;

void report(std::FILE* err, const char* text, int error) {
  std::fprintf(err, "%s: %s\n", text, error ? std::strerror(error) : "unexpected end of file");
}

bool write_all(int fd, const unsigned char* p, std::size_t size) {
  while (size > 0) {
    ssize_t n = file_write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Copies the whole records of `in` to `out`; a trailing fragment is dropped.
// Returns the number of records, or -1 after reporting a failure.
std::int64_t copy_records_of(int in, int out, std::FILE* err) {
  std::unique_ptr<unsigned char[]> buffer(new unsigned char[copy_records * record_size]);
  const std::size_t size = std::size_t{copy_records} * record_size;
  std::size_t held = 0;
  std::int64_t count = 0;
  for (;;) {
    ssize_t n = file_read(in, buffer.get() + held, size - held);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      report(err, "qorder read argv[1]", errno);
      return -1;
    }
    held += static_cast<std::size_t>(n);
    if (n > 0 && held < size) continue;
    std::size_t whole = held / record_size * record_size;
    if (!write_all(out, buffer.get(), whole)) {
      report(err, "qorder write sorted.dbb", errno);
      return -1;
    }
    count += static_cast<std::int64_t>(whole / record_size);
    if (n == 0) return count;
    held = 0;
  }
}

bool close_reported(int fd, const char* text, std::FILE* err) {
  if (file_close(fd) == 0) return true;
  report(err, text, errno);
  return false;
}

void report(std::FILE* err, const IoError& e) {
  report(err, e.source ? "qorder read argv[1]" : e.writing ? "qorder write sorted.dbb" : "qorder read sorted.dbb",
         e.error);
}

// Sorts the `count` sortable records of `in` on the index of their key ranks
// and writes every record to its place in `out`; closes both.
int sort_through_index(int in, int out, char mode, int first, std::uint32_t count, const Limits& limits,
                       std::FILE* err) {
  try {
    std::unique_ptr<Ranked[]> ranked = rank_keys(in, mode, first, count);
    sort_ranked(ranked.get(), count);
    std::unique_ptr<std::uint32_t[]> place(new std::uint32_t[count]);
    for (std::uint32_t k = 0; k < count; ++k) place[ranked[k].record] = k;
    ranked.reset();
    place_records(in, out, first, count, std::move(place), limits.region_records);
  } catch (const IoError& e) {
    report(err, e);
    file_close(in);
    file_close(out);
    return 1;
  } catch (const std::bad_alloc&) {
    report(err, "qorder", ENOMEM);
    file_close(in);
    file_close(out);
    return 1;
  }
  bool closed = close_reported(in, "qorder close argv[1]", err);
  return close_reported(out, "qorder close sorted.dbb", err) && closed ? 0 : 1;
}

}  // namespace

int qorder(int argc, const char* const* argv, std::FILE* err, const Limits& limits) {
  if (argc < 3 || !valid_mode(argv[2][0])) {
    std::fputs("usage: qorder register-file mode   (mode 1, 2, 3 or 4)\n", err);
    return 2;
  }
  const char* name = argv[1];
  const char mode = argv[2][0];
  const int first = first_sorted_record(name);

  // The register file is opened first, quietly, so that it can be told apart
  // from "sorted.dbb" before that is emptied; a failure to open it is
  // reported after "sorted.dbb" exists, as the sorter always has.
  int in = file_open(name, O_RDONLY | O_CLOEXEC);
  int in_error = errno;
  struct stat in_st {}, out_st {};
  if (in >= 0 && file_fstat(in, &in_st) != 0) {
    in_error = errno;
    file_close(in);
    in = -1;
  }
  // A read-only open succeeds on a directory, which has no records to read:
  // it is refused as the open would be, and "sorted.dbb" is left as it was.
  if (in >= 0 && S_ISDIR(in_st.st_mode)) {
    report(err, "qorder open argv[1]", EISDIR);
    file_close(in);
    return 1;
  }
  int out = file_open(sorted_name, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (out < 0) {
    report(err, "qorder open sorted.dbb", errno);
    if (in >= 0) file_close(in);
    return 1;
  }
  if (file_fstat(out, &out_st) != 0) {
    report(err, "qorder open sorted.dbb", errno);
    if (in >= 0) file_close(in);
    file_close(out);
    return 1;
  }
  if (in >= 0 && in_st.st_dev == out_st.st_dev && in_st.st_ino == out_st.st_ino) {
    // Emptying "sorted.dbb" would lose the very records to be sorted.
    std::fprintf(err, "qorder: the register file is sorted.dbb\n");
    file_close(in);
    file_close(out);
    return 1;
  }
  // A device such as /dev/full cannot be emptied, nor does it need to be.
  if (S_ISREG(out_st.st_mode) && out_st.st_size != 0 && file_ftruncate(out, 0) != 0) {
    report(err, "qorder open sorted.dbb", errno);
    if (in >= 0) file_close(in);
    file_close(out);
    return 1;
  }
  if (in < 0) {
    report(err, "qorder open argv[1]", in_error);
    file_close(out);
    return 1;
  }

  // Only a regular file can be read twice over and its records counted first.
  const std::int64_t sortable = S_ISREG(in_st.st_mode) ? in_st.st_size / record_size - first : 0;
  const std::uint64_t indexable = std::min<std::uint64_t>(most_indexed_records, limits.index_bytes / index_bytes_per_record);
  if (sortable >= 2 && static_cast<std::uint64_t>(sortable) <= indexable)
    return sort_through_index(in, out, mode, first, static_cast<std::uint32_t>(sortable), limits, err);

  std::int64_t count = copy_records_of(in, out, err);
  if (count < 0) {
    file_close(in);
    file_close(out);
    return 1;
  }
  bool closed = close_reported(in, "qorder close argv[1]", err);
  if (!close_reported(out, "qorder close sorted.dbb", err) || !closed) return 1;

  out = file_open(sorted_name, O_RDWR | O_CLOEXEC);
  if (out < 0) {
    report(err, "qorder open sorted.dbb", errno);
    return 1;
  }
  if (count - 1 > first) {
    try {
      BlockCache cache(out, count, limits.cache_bytes);
      sort_range(cache, mode, first, count - 1);
      cache.flush();
    } catch (const IoError& e) {
      report(err, e);
      file_close(out);
      return 1;
    } catch (const std::bad_alloc&) {
      report(err, "qorder", ENOMEM);
      file_close(out);
      return 1;
    }
  }
  return close_reported(out, "qorder close sorted.dbb", err) ? 0 : 1;
}

}  // namespace sorter
