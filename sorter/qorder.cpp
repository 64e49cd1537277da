// The sorter's main sequence. The register file is only ever read. Its whole
// records are copied into "sorted.dbb" in the current directory, the copy is
// reopened and sorted in place through the block cache, leaving the leading
// records where they are. Every failure is reported in the form
// "text: system error text" and ends with status 1.
#include "sorter/qorder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

#include "sorter/block_cache.h"
#include "sorter/files.h"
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

}  // namespace

int qorder(int argc, const char* const* argv, std::FILE* err) {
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
  int out = file_open(sorted_name, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (out < 0) {
    report(err, "qorder open sorted.dbb", errno);
    if (in >= 0) file_close(in);
    return 1;
  }
  struct stat in_st {}, out_st {};
  if (file_fstat(out, &out_st) != 0) {
    report(err, "qorder open sorted.dbb", errno);
    if (in >= 0) file_close(in);
    file_close(out);
    return 1;
  }
  if (in >= 0 && file_fstat(in, &in_st) != 0) {
    in_error = errno;
    file_close(in);
    in = -1;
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
      BlockCache cache(out, count);
      sort_range(cache, mode, first, count - 1);
      cache.flush();
    } catch (const IoError& e) {
      report(err, e.writing ? "qorder write sorted.dbb" : "qorder read sorted.dbb", e.error);
      file_close(out);
      return 1;
    }
  }
  return close_reported(out, "qorder close sorted.dbb", err) ? 0 : 1;
}

}  // namespace sorter
