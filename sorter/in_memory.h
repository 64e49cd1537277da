// A sort that fits in memory: every record is read at once, the keys are
// ranked and the index sorted in memory, and the records are written in
// their order; no temporary file is made.
#pragma once

#include <cstdint>
#include <functional>

#include "sorter/files.h"
#include "sorter/work.h"

namespace sorter {

// True when `records` records, the first `first` of them left in place, may
// be sorted in memory: the records, their index and keys of sixteen bytes or
// fewer take `work.memory` at most.
bool fits_in_memory(std::uint64_t records, std::int64_t first, char mode, const Work& work);

// Sorts records first..records-1 of the `records` records at `held` and
// writes them all to `out`, the first ones at their place; `before_writing`
// runs first. False, with nothing written, when the keys need more memory
// than is left: texts that run long. Throws IoError.
bool sort_in_memory(const unsigned char* held, std::uint64_t records, std::int64_t first, char mode, File out,
                    const std::function<void()>& before_writing, const Work& work);

}  // namespace sorter
