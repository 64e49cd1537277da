// Phase times from the steady clock and the process's resource usage.
#include "sorter/phases.h"

#include <sys/resource.h>

#include <chrono>

namespace sorter {

namespace {
// Converts to seconds by dividing the microseconds by 1e6: 2 s and 500000 µs give 2.5.
double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }
}  // namespace

Phases::Mark Phases::now() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // The steady clock's epoch is unspecified, so only the difference between two marks means
  // anything.
  const auto wall = std::chrono::steady_clock::now().time_since_epoch();
  return {std::chrono::duration<double>(wall).count(), seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

void Phases::begin(const char* name) {
  // Closes the previous phase first, so each phase stops where the next begins.
  end();
  times_.push_back({name});
  started_ = now();
  running_ = true;
}

void Phases::end() {
  // Does nothing when called twice or before any begin.
  if (!running_) return;
  const Mark m = now();
  PhaseTime& t = times_.back();
  t.wall = m.wall - started_.wall;
  t.user = m.user - started_.user;
  t.system = m.system - started_.system;
  running_ = false;
}

}  // namespace sorter
