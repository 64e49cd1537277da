// The room the sort works in: how much memory its buffers may take at once,
// from how many records on work is split between two threads, where its
// temporary files go, and, for the benchmark, what records its phases'
// times. Tests make the memory tiny and the split early, so that small
// files take every path that large ones do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "sorter/phases.h"
#include "sorter/side_by_side.h"

namespace sorter {

struct Limits {
  std::size_t memory = 24u << 20;
  std::uint64_t two_threads_from = 1u << 16;
};

struct Work : Limits {
  std::string temp_dir = ".";
  Phases* phases = nullptr;  // the benchmark's record of the phases' times
  int threads_for(std::uint64_t count) const { return count >= two_threads_from ? 2 : 1; }
  // Marks the start of a phase of the sort.
  void phase(const char* name) const {
    if (phases) phases->begin(name);
  }
};

// Calls f(part, parts) for each part of the work on items 0..count-1: once
// with part 0 of 1, or, when there are enough items, on two threads at once
// with parts 0 and 1 of 2.
template <class F>
void on_threads(const Work& work, std::uint64_t count, F f) {
  if (work.threads_for(count) == 1) f(0, 1);
  else side_by_side([&] { f(0, 2); }, [&] { f(1, 2); });
}

// Calls f(begin, end, memory) for items 0..count-1: on two threads, a half
// and half the memory each, when there are enough items; else once.
template <class F>
void by_halves(const Work& work, std::uint64_t count, F f) {
  on_threads(work, count, [&](int part, int parts) {
    f(count * part / parts, count * (part + 1) / parts, work.memory / parts);
  });
}

}  // namespace sorter
