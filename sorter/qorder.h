// The register sorter as a whole: arguments, the sorted copy of the register
// file in "sorted.dbb", and its reports.
#pragma once

#include <cstddef>
#include <cstdio>

#include "sorter/block_cache.h"
#include "sorter/placing.h"

namespace sorter {

// The memory the sorter works in; tests make it small.
struct Limits {
  // For the index of key ranks; a file whose index does not fit is sorted
  // through the block cache alone (0: always).
  std::size_t index_bytes = 24u << 20;
  std::size_t region_records = default_region_records;
  std::size_t cache_bytes = BlockCache::default_size;
};

// Runs the sorter on argv as the program receives it; reports go to `err`.
// Returns the exit status: 0 done, 1 failed, 2 wrong arguments.
int qorder(int argc, const char* const* argv, std::FILE* err, const Limits& limits = {});

}  // namespace sorter
