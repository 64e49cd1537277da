// Thin wrappers over the POSIX file calls with the fault hook in front.
#include "sorter/files.h"

#include <fcntl.h>
#include <unistd.h>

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

}  // namespace sorter
