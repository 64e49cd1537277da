// The sorter's file calls. Each goes through `file_fault` first, so a test can
// make any call fail with a chosen errno; in the program the hook is empty.
// Above them, whole transfers at a position, which throw IoError.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "sorter/register.h"

namespace sorter {

enum class FileCall { open, read, write, pread, pwrite, close, fstat, ftruncate };

// Returns the errno the call is to fail with, or 0 to let it run.
extern std::function<int(FileCall)> file_fault;

int file_open(const char* name, int flags, mode_t mode = 0);
ssize_t file_read(int fd, void* buffer, size_t size);
ssize_t file_write(int fd, const void* buffer, size_t size);
ssize_t file_pread(int fd, void* buffer, size_t size, off_t at);
ssize_t file_pwrite(int fd, const void* buffer, size_t size, off_t at);
int file_close(int fd);
int file_fstat(int fd, struct stat* st);
int file_ftruncate(int fd, off_t length);

// A failed read or write; `error` is the errno, or 0 when the file ended
// before a record it should hold. `source` tells a read of the register file
// from the reads and writes of the sorted copy.
struct IoError {
  bool writing;
  int error;
  bool source = false;
};

// Reads `size` bytes at `at`, going on after short reads and interruptions.
void read_all_at(int fd, void* buffer, size_t size, off_t at, bool source);
// Writes `size` bytes at `at`; a write that takes nothing counts as ENOSPC.
void write_all_at(int fd, const void* buffer, size_t size, off_t at);

// Reads records first..first+count-1 of the register file in order, a large
// block at a time. A file that ends before them is a failed read.
class RecordReader {
 public:
  RecordReader(int fd, std::int64_t first, std::int64_t count);
  // The next record, good until the call after.
  const unsigned char* next() {
    if (at_ == held_) fill();
    return buffer_.get() + at_++ * record_size;
  }

 private:
  static constexpr std::int64_t block_records = 7825;  // about 1 MiB
  void fill();
  int fd_;
  std::int64_t next_record_, end_;
  std::unique_ptr<unsigned char[]> buffer_;
  std::int64_t at_ = 0, held_ = 0;
};

}  // namespace sorter
