// Thin wrappers over the POSIX file calls with the fault hook in front, and
// the transfers, temporary files, readers and writers built on them.
#include "sorter/files.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace sorter {

std::function<int(FileCall)> file_fault;

namespace {
// The hook's errno is left in errno, so callers see a faked failure the same as a real one.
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
// O_TMPFILE makes an open file in `dir` that never has a name; file systems without it fail with
// EOPNOTSUPP or EISDIR, which TempFile handles.
int file_tmpfile(const char* dir) {
  return faulted(FileCall::tmpfile) ? -1 : ::open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}
ssize_t file_read(int fd, void* buffer, size_t size) {
  return faulted(FileCall::read) ? -1 : ::read(fd, buffer, size);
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
int file_fallocate(int fd, off_t length) {
  // Mode 0 from offset 0 also grows the file's size to `length` where it was shorter.
  return faulted(FileCall::fallocate) ? -1 : ::fallocate(fd, 0, 0, length);
}

void read_all_at(File f, void* buffer, std::size_t size, off_t at) {
  auto* p = static_cast<unsigned char*>(buffer);
  for (std::size_t got = 0; got < size;) {
    // A short read goes on from where it stopped; EINTR retries; 0 bytes means the file ended
    // early and is reported with error 0.
    ssize_t n = file_pread(f.fd, p + got, size - got, at + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw IoError{"read", f.name, n < 0 ? errno : 0};
    got += static_cast<std::size_t>(n);
  }
}

void write_all_at(File f, const void* buffer, std::size_t size, off_t at) {
  const auto* p = static_cast<const unsigned char*>(buffer);
  for (std::size_t put = 0; put < size;) {
    // A write that takes 0 bytes would otherwise loop for ever; it is reported as ENOSPC.
    ssize_t n = file_pwrite(f.fd, p + put, size - put, at + static_cast<off_t>(put));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw IoError{"write", f.name, n < 0 ? errno : ENOSPC};
    put += static_cast<std::size_t>(n);
  }
}

void take_room(File f, std::uint64_t bytes) {
  // Devices, pipes and file systems that cannot are left to fail when written.
  if (bytes > 0 && file_fallocate(f.fd, static_cast<off_t>(bytes)) != 0 && errno != EOPNOTSUPP && errno != ENODEV &&
      errno != EINVAL && errno != ESPIPE)
    throw IoError{"write", f.name, errno};
}

Mapping::Mapping(File f, std::size_t size) : size_(size) {
  // Size 0, a faked fault or a failed mmap all leave base_ null, which data() reports and the
  // destructor skips.
  if (size == 0 || faulted(FileCall::map)) return;
  void* base = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, f.fd, 0);
  if (base != MAP_FAILED) base_ = static_cast<unsigned char*>(base);
}

Mapping::~Mapping() {
  if (base_) ::munmap(base_, size_);
}

namespace {
std::size_t page_size() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }
}  // namespace

bool Mapping::bring_in(off_t at, std::size_t size) {
  if (faulted(FileCall::populate)) return false;
  // The start is rounded down to a page: with 4096-byte pages, at = 5000 and size = 100 give from
  // = 4096 and a length of 1004.
  const std::size_t from = static_cast<std::size_t>(at) / page_size() * page_size();
#ifdef MADV_POPULATE_WRITE
  // A page that cannot be had would otherwise end the process when touched.
  if (::madvise(base_ + from, static_cast<std::size_t>(at) + size - from, MADV_POPULATE_WRITE) != 0)
    return errno == EINVAL;  // a system without it: pages come in as they are touched
#endif
  return true;
}

void Mapping::let_go(off_t at, std::size_t size) {
  const std::size_t page = page_size();
  // The start is rounded up and the end down, so only whole pages go: at = 5000 and size = 10000
  // with 4096-byte pages free just bytes 8192..12287, and a stretch inside one page frees nothing.
  const std::size_t from = (static_cast<std::size_t>(at) + page - 1) / page * page;
  const std::size_t to = (static_cast<std::size_t>(at) + size) / page * page;
  if (from < to) ::madvise(base_ + from, to - from, MADV_DONTNEED);
}

TempFile::TempFile(const std::string& dir) {
  fd_ = file_tmpfile(dir.c_str());
  if (fd_ >= 0) return;
  // Only a file system that cannot make a nameless file falls back to a name; any other failure is
  // reported at once.
  if (errno != EOPNOTSUPP && errno != EISDIR) throw IoError{"open", "temporary file in " + dir, errno};
  // This file system needs a name: one that no other run uses, removed at once.
  static std::atomic<unsigned> made{0};
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  std::string name;
  int error = 0;
  do {
    name = dir + "/.qorder-" + std::to_string(getpid()) + "-" + std::to_string(made++);
    fd_ = file_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  } while (fd_ < 0 && errno == EEXIST);
  if (fd_ < 0) {
    // errno is kept before close and the signal mask can change it.
    error = errno;
  } else if (::unlink(name.c_str()) != 0) {
    error = errno;
    ::close(fd_);
    fd_ = -1;
  }
  // The old mask comes back before any throw, so a failure never leaves signals held off.
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (fd_ < 0) throw IoError{"open", "temporary file in " + dir, error};
}

// What a temporary file holds is no longer wanted: a failed close loses nothing.
TempFile::~TempFile() { ::close(fd_); }

Reader::Reader(File f, std::size_t size, off_t at, std::uint64_t count, std::size_t block_bytes)
    : f_(f), size_(size), block_items_(std::max<std::size_t>(block_bytes / size, 1)), at_(at), left_(count),
      buffer_(new unsigned char[block_items_ * size]) {}

void Reader::fill() {
  if (left_ == 0) throw IoError{"read", f_.name, 0};  // read past the items asked for
  // The last block holds only what is left of `count`, so nothing past the asked items is read.
  held_ = static_cast<std::size_t>(std::min<std::uint64_t>(block_items_, left_));
  read_all_at(f_, buffer_.get(), held_ * size_, at_);
  at_ += static_cast<off_t>(held_ * size_);
  left_ -= held_;
  used_ = 0;
}

Writer::Writer(File f, off_t at, std::size_t buffer_bytes)
    : f_(f), at_(at), buffer_(new unsigned char[buffer_bytes]), size_(buffer_bytes) {}

void Writer::put(const void* bytes, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  while (size > 0) {
    // The buffer is written only when full and more bytes come, so a full buffer may stay held
    // until the next put or flush.
    if (held_ == size_) flush();
    std::size_t n = std::min(size, size_ - held_);
    std::memcpy(buffer_.get() + held_, p, n);
    held_ += n;
    p += n;
    size -= n;
  }
}

void Writer::flush() {
  // With nothing held this writes nothing and leaves the position as it is.
  write_all_at(f_, buffer_.get(), held_, at_);
  at_ += static_cast<off_t>(held_);
  held_ = 0;
}

}  // namespace sorter
