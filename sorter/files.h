// The sorter's file calls. Each goes through `file_fault` first, so a test can
// make any call fail with a chosen errno; in the program the hook is empty.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <functional>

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

}  // namespace sorter
