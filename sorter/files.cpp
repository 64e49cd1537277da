// Thin wrappers over the POSIX file calls with the fault hook in front.
#include "sorter/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace sorter {

std::function<int(FileCall)> file_fault;

namespace {
bool faulted(FileCall call) {
  if (!file_fault) return false;
  int error = file_fault(call);
  if (error == 0) return false;
  errno = error;
  return true;
}
}  // namespace

int file_open(const char* name, int flags, mode_t mode) {
  return faulted(FileCall::open) ? -1 : ::open(name, flags, mode);
}
ssize_t file_read(int fd, void* buffer, size_t size) {
  return faulted(FileCall::read) ? -1 : ::read(fd, buffer, size);
}
ssize_t file_write(int fd, const void* buffer, size_t size) {
  return faulted(FileCall::write) ? -1 : ::write(fd, buffer, size);
}
ssize_t file_pread(int fd, void* buffer, size_t size, off_t at) {
  return faulted(FileCall::pread) ? -1 : ::pread(fd, buffer, size, at);
}
ssize_t file_pwrite(int fd, const void* buffer, size_t size, off_t at) {
  return faulted(FileCall::pwrite) ? -1 : ::pwrite(fd, buffer, size, at);
}
// A failed close still releases the descriptor, so the real call always runs.
int file_close(int fd) {
  int result = ::close(fd);
  return faulted(FileCall::close) ? -1 : result;
}
int file_fstat(int fd, struct stat* st) {
  return faulted(FileCall::fstat) ? -1 : ::fstat(fd, st);
}
int file_ftruncate(int fd, off_t length) {
  return faulted(FileCall::ftruncate) ? -1 : ::ftruncate(fd, length);
}

void read_all_at(int fd, void* buffer, size_t size, off_t at, bool source) {
  auto* p = static_cast<unsigned char*>(buffer);
  for (size_t got = 0; got < size;) {
    ssize_t n = file_pread(fd, p + got, size - got, at + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw IoError{false, n < 0 ? errno : 0, source};
    got += static_cast<size_t>(n);
  }
}

void write_all_at(int fd, const void* buffer, size_t size, off_t at) {
  const auto* p = static_cast<const unsigned char*>(buffer);
  for (size_t put = 0; put < size;) {
    ssize_t n = file_pwrite(fd, p + put, size - put, at + static_cast<off_t>(put));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw IoError{true, n < 0 ? errno : ENOSPC};
    put += static_cast<size_t>(n);
  }
}

RecordReader::RecordReader(int fd, std::int64_t first, std::int64_t count)
    : fd_(fd), next_record_(first), end_(first + count),
      buffer_(new unsigned char[block_records * record_size]) {}

void RecordReader::fill() {
  held_ = std::min(block_records, end_ - next_record_);
  if (held_ <= 0) throw IoError{false, 0, true};  // read past the records asked for
  read_all_at(fd_, buffer_.get(), static_cast<size_t>(held_) * record_size,
              static_cast<off_t>(next_record_) * record_size, true);
  next_record_ += held_;
  at_ = 0;
}

}  // namespace sorter
