// The sorter's main sequence. The register file is only ever read. The keys
// of its sortable records are ranked, the sort's steps run on the index of
// the ranks, and each record is then written once to its place in
// "sorted.dbb". The index and what goes with it live in temporary files, so
// memory stays bounded whatever the file's size. A register file that can
// be read only once (a pipe, a terminal) is first copied to a temporary
// file. Every failure is reported in the form "text: system error text" and
// ends with status 1.
#include "sorter/qorder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "sorter/by_record.h"
#include "sorter/files.h"
#include "sorter/index.h"
#include "sorter/key_ranks.h"
#include "sorter/placing.h"
#include "sorter/register.h"

namespace sorter {

namespace {

constexpr char sorted_name[] = "sorted.dbb";

void report(std::FILE* err, const char* text, int error) {
  std::fprintf(err, "%s: %s\n", text, error ? std::strerror(error) : "unexpected end of file");
}

void report(std::FILE* err, const IoError& e) {
  const std::string text = std::string("qorder ") + e.action + " " + e.file;
  report(err, text.c_str(), e.error);
}

bool close_reported(int fd, const char* text, std::FILE* err) {
  if (file_close(fd) == 0) return true;
  report(err, text, errno);
  return false;
}

// Copies the whole records of the stream `in` to `copy`, keeping what each
// read gives until its record is whole; a trailing fragment is dropped.
// Returns the number of records.
std::uint64_t copy_stream(int in, File copy) {
  constexpr std::size_t block = std::size_t{4096} * record_size;
  std::unique_ptr<unsigned char[]> buffer(new unsigned char[block]);
  std::size_t held = 0;
  std::uint64_t records = 0;
  for (;;) {
    ssize_t n = file_read(in, buffer.get() + held, block - held);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw IoError{"read", "argv[1]", errno};
    held += static_cast<std::size_t>(n);
    if (n > 0 && held < block) continue;
    const std::size_t whole = held / record_size * record_size;
    write_all_at(copy, buffer.get(), whole, static_cast<off_t>(records * record_size));
    records += whole / record_size;
    if (n == 0) return records;
    held = 0;
  }
}

// Sorts the `count` sortable records of `in` and writes every record to its
// place in `out`.
void sort_records(File in, File out, char mode, std::int64_t first, std::uint32_t count, const Work& work) {
  auto index = std::make_unique<TempFile>(work.temp_dir);
  rank_keys(in, mode, first, count, index->file(), work);
  sort_index(index->file(), count, work);
  // The index holds at position p the record that goes there; placing wants
  // each record's position, in record order. With two threads, each reads
  // half of the index.
  TempFile places(work.temp_dir);
  {
    ByRecord by_record(places.file(), count, work);
    by_halves(work, count, [&](std::uint64_t begin, std::uint64_t end, std::size_t) {
      Reader items(index->file(), sizeof(Ranked), offset_of(begin), end - begin);
      for (std::uint64_t p = begin; p < end; ++p) {
        Ranked item;
        std::memcpy(&item, items.next(), sizeof item);
        by_record.put({static_cast<std::uint32_t>(p), item.record}, begin == 0 ? 0 : 1);
      }
    });
    by_record.finish();
  }
  index.reset();
  place_records(in, out, first, count, places.file(), work);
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

  Work work;
  static_cast<Limits&>(work) = limits;
  const char* temp_dir = std::getenv("TMPDIR");
  work.temp_dir = temp_dir && *temp_dir ? temp_dir : ".";
  int status = 0;
  try {
    std::optional<TempFile> copy;
    File source{in, "argv[1]"};
    std::uint64_t records;
    if (S_ISREG(in_st.st_mode)) {
      records = static_cast<std::uint64_t>(in_st.st_size) / record_size;
    } else {
      copy.emplace(work.temp_dir);
      records = copy_stream(in, copy->file());
      source = copy->file();
    }
    const std::uint64_t sortable = records > static_cast<std::uint64_t>(first) ? records - first : 0;
    if (sortable > std::numeric_limits<std::uint32_t>::max()) throw IoError{"read", "argv[1]", EFBIG};
    const File sorted{out, sorted_name};
    if (sortable >= 2) {
      sort_records(source, sorted, mode, first, static_cast<std::uint32_t>(sortable), work);
    } else if (records > 0) {
      std::vector<unsigned char> all(static_cast<std::size_t>(records) * record_size);
      read_all_at(source, all.data(), all.size(), 0);
      write_all_at(sorted, all.data(), all.size(), 0);
    }
  } catch (const IoError& e) {
    report(err, e);
    status = 1;
  } catch (const std::bad_alloc&) {
    report(err, "qorder", ENOMEM);
    status = 1;
  }
  if (status != 0) {
    file_close(in);
    file_close(out);
    return status;
  }
  bool closed = close_reported(in, "qorder close argv[1]", err);
  return close_reported(out, "qorder close sorted.dbb", err) && closed ? 0 : 1;
}

}  // namespace sorter
