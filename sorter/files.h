// The sorter's file calls. Each goes through `file_fault` first, so a test can
// make any call fail with a chosen errno; in the program the hook is empty.
// Above them: whole transfers at a position, which throw IoError; temporary
// files that have no name; and block-wise sequential readers and writers.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace sorter {

enum class FileCall { open, tmpfile, read, pread, pwrite, close, fstat, ftruncate, fallocate, map, populate };

// Returns the errno the call is to fail with, or 0 to let it run. It may be
// called from two threads at once.
extern std::function<int(FileCall)> file_fault;

int file_open(const char* name, int flags, mode_t mode = 0);
// A file without a name in directory `dir`, open for reading and writing.
int file_tmpfile(const char* dir);
ssize_t file_read(int fd, void* buffer, size_t size);
ssize_t file_pread(int fd, void* buffer, size_t size, off_t at);
ssize_t file_pwrite(int fd, const void* buffer, size_t size, off_t at);
int file_close(int fd);
int file_fstat(int fd, struct stat* st);
int file_ftruncate(int fd, off_t length);
// Takes room on the disk for bytes 0..length-1, or fails with EOPNOTSUPP
// where the file system cannot.
int file_fallocate(int fd, off_t length);

// An open file and the name its reports give it ("argv[1]", "sorted.dbb").
struct File {
  int fd;
  const char* name;
};

// A failed file call: reported as "qorder <action> <file>: <error text>";
// `error` is the errno, or 0 when a file ended before what it should hold.
struct IoError {
  const char* action;  // "open", "read" or "write"
  std::string file;
  int error;
};

// Reads `size` bytes at `at`, going on after short reads and interruptions.
void read_all_at(File f, void* buffer, std::size_t size, off_t at);
// Writes `size` bytes at `at`; a write that takes nothing counts as ENOSPC.
void write_all_at(File f, const void* buffer, std::size_t size, off_t at);
// Takes room on the disk for the file's first `bytes` where the file system
// can, so that writing them later cannot fail for want of room; throws
// IoError when the disk has too little.
void take_room(File f, std::uint64_t bytes);

// A file's first `size` bytes, mapped into memory for reading and writing;
// what is written through the mapping goes to the file. Nothing is mapped
// (data() is null) where the file cannot be: a device, a file system that
// cannot map. Pages are brought in and let go stretch by stretch, so that
// the memory held is that of the stretches in use; mapping and unmapping
// once for all keeps two threads that do so from waiting on each other.
class Mapping {
 public:
  Mapping(File f, std::size_t size);
  ~Mapping();
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;
  unsigned char* data() const { return base_; }
  // Brings in every page of bytes at..at+size-1 at once, rather than a
  // fault each. False when they cannot all be had (the file was cut short
  // meanwhile): the caller reads and writes them instead.
  bool bring_in(off_t at, std::size_t size);
  // Lets the pages that lie wholly in bytes at..at+size-1 go from memory.
  void let_go(off_t at, std::size_t size);

 private:
  unsigned char* base_ = nullptr;
  std::size_t size_ = 0;
};

// A file for the sort's own use in `dir`. It has no name (or loses it as soon
// as it is made, where the file system cannot make a file without one), so it
// goes with the process however that ends. Make one only while no other
// thread runs: signals are held off between making a name and removing it.
// A failure is reported as the open of "temporary file in <dir>".
class TempFile {
 public:
  explicit TempFile(const std::string& dir);
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  File file() const { return {fd_, "temporary file"}; }

 private:
  int fd_;
};

// Reads `count` items of `size` bytes, from byte `at` on, in blocks of about
// `block_bytes`. A file that ends before them is a failed read.
class Reader {
 public:
  Reader(File f, std::size_t size, off_t at, std::uint64_t count, std::size_t block_bytes = 256 << 10);
  // The next item, good until the block is used up.
  const unsigned char* next() {
    if (used_ == held_) fill();
    return buffer_.get() + used_++ * size_;
  }

 private:
  void fill();
  File f_;
  std::size_t size_, block_items_;
  off_t at_;
  std::uint64_t left_;
  std::unique_ptr<unsigned char[]> buffer_;
  std::size_t used_ = 0, held_ = 0;
};

// Writes bytes one after the other from byte `at` on, through a buffer.
class Writer {
 public:
  Writer(File f, off_t at, std::size_t buffer_bytes = 256 << 10);
  void put(const void* bytes, std::size_t size);
  // Where the next byte goes.
  off_t position() const { return at_ + static_cast<off_t>(held_); }
  // Writes what the buffer holds.
  void flush();

 private:
  File f_;
  off_t at_;
  std::unique_ptr<unsigned char[]> buffer_;
  std::size_t size_, held_ = 0;
};

}  // namespace sorter
