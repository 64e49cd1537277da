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
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "sorter/by_record.h"
#include "sorter/files.h"
#include "sorter/in_memory.h"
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

// A stream's first bytes: as many as a sort in memory may take, and one
// block more to tell whether the stream goes on.
struct StreamStart {
  std::unique_ptr<unsigned char[]> bytes;
  std::size_t size = 0;
  bool ended = false;
};

constexpr std::size_t stream_block = std::size_t{4096} * record_size;

// Reads the stream `in` until it ends or more than `most` bytes are held.
StreamStart read_stream_start(int in, std::size_t most) {
  StreamStart start;
  start.bytes.reset(new unsigned char[most + stream_block]);
  while (start.size <= most) {
    ssize_t n = file_read(in, start.bytes.get() + start.size, stream_block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw IoError{"read", "argv[1]", errno};
    if (n == 0) {
      start.ended = true;
      break;
    }
    start.size += static_cast<std::size_t>(n);
  }
  return start;
}

// Copies the whole records of a stream to `copy`: first the bytes already
// read from it, then the rest, keeping what each read gives until its
// record is whole; a trailing fragment is dropped. Returns the number of
// records.
std::uint64_t copy_stream(StreamStart& start, int in, File copy) {
  std::uint64_t records = start.size / record_size;
  write_all_at(copy, start.bytes.get(), records * record_size, 0);
  std::size_t held = start.size % record_size;
  std::unique_ptr<unsigned char[]> buffer(new unsigned char[stream_block]);
  std::memcpy(buffer.get(), start.bytes.get() + records * record_size, held);
  start.bytes.reset();
  while (!start.ended) {
    ssize_t n = file_read(in, buffer.get() + held, stream_block - held);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw IoError{"read", "argv[1]", errno};
    held += static_cast<std::size_t>(n);
    start.ended = n == 0;
    if (!start.ended && held < stream_block) continue;
    const std::size_t whole = held / record_size * record_size;
    write_all_at(copy, buffer.get(), whole, static_cast<off_t>(records * record_size));
    records += whole / record_size;
    std::memmove(buffer.get(), buffer.get() + whole, held - whole);
    held -= whole;
  }
  return records;
}

// The directory for the temporary files: TMPDIR when it is set, else the
// directory of "sorted.dbb", else /tmp; each is tried by making a file
// there. Throws IoError when TMPDIR cannot take one, or neither of the
// others can.
std::string temp_space() {
  const char* tmpdir = std::getenv("TMPDIR");
  if (tmpdir && *tmpdir) {
    TempFile check(tmpdir);
    return tmpdir;
  }
  try {
    TempFile check(".");
    return ".";
  } catch (const IoError&) {
    TempFile check("/tmp");
    return "/tmp";
  }
}

// Sorts the `count` sortable records of `in` and writes every record to its
// place in `out`, through temporary files in work.temp_dir.
void sort_records(File in, File out, char mode, std::int64_t first, std::uint32_t count,
                  const std::function<void()>& before_writing, const Work& work) {
  auto index = std::make_unique<TempFile>(work.temp_dir);
  work.phase("keys");
  rank_keys(in, mode, first, count, index->file(), work);
  work.phase("index");
  sort_index(index->file(), count, work);
  work.phase("places");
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
  work.phase("placing");
  place_records(in, out, first, count, places.file(), before_writing, work);
}

}  // namespace

int qorder(int argc, const char* const* argv, std::FILE* err, const Limits& limits, Phases* phases) {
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
  // "sorted.dbb" is emptied only when its records are about to be written,
  // so that a run that fails before then, for want of temporary space or
  // for anything else, leaves it as it was. A device such as /dev/full
  // cannot be emptied, nor does it need to be.
  auto empty_out = [&] {
    if (S_ISREG(out_st.st_mode) && out_st.st_size != 0 && file_ftruncate(out, 0) != 0)
      throw IoError{"open", sorted_name, errno};
  };
  if (in < 0) {
    try {
      empty_out();
      report(err, "qorder open argv[1]", in_error);
    } catch (const IoError& e) {
      report(err, e);
    }
    file_close(out);
    return 1;
  }

  Work work;
  static_cast<Limits&>(work) = limits;
  work.phases = phases;
  int status = 0;
  try {
    const File sorted{out, sorted_name};
    File source{in, "argv[1]"};
    std::optional<TempFile> copy;
    std::unique_ptr<unsigned char[]> held;  // every record, when the sort is made in memory
    std::uint64_t records;
    if (S_ISREG(in_st.st_mode)) {
      records = static_cast<std::uint64_t>(in_st.st_size) / record_size;
      if (fits_in_memory(records, first, mode, work)) {
        held.reset(new unsigned char[records * record_size]);
        read_all_at(source, held.get(), records * record_size, 0);
      }
    } else {
      // A stream can be read only once: what does not fit in memory is kept
      // in a temporary file.
      const std::uint64_t most = work.memory / record_size;
      StreamStart start = read_stream_start(in, most * record_size);
      records = start.size / record_size;
      if (start.ended && fits_in_memory(records, first, mode, work)) {
        held = std::move(start.bytes);
      } else {
        work.temp_dir = temp_space();
        copy.emplace(work.temp_dir);
        records = copy_stream(start, in, copy->file());
        source = copy->file();
      }
    }
    const std::uint64_t sortable = records > static_cast<std::uint64_t>(first) ? records - first : 0;
    if (sortable > std::numeric_limits<std::uint32_t>::max()) throw IoError{"read", "argv[1]", EFBIG};
    if (held && !sort_in_memory(held.get(), records, first, mode, sorted, empty_out, work)) {
      // Keys too long for the memory left: the sort goes through files.
      if (!S_ISREG(in_st.st_mode)) {
        work.temp_dir = temp_space();
        copy.emplace(work.temp_dir);
        write_all_at(copy->file(), held.get(), records * record_size, 0);
        source = copy->file();
      }
      held.reset();
    }
    if (!held) {
      if (!copy) work.temp_dir = temp_space();
      sort_records(source, sorted, mode, first, static_cast<std::uint32_t>(sortable), empty_out, work);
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
