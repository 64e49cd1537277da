// Writing the sorted copy from the register file once the order is known:
// every record is read from the register file and written to its place in
// "sorted.dbb", with memory bounded whatever the file's size.
#pragma once

#include <cstdint>
#include <functional>

#include "sorter/files.h"
#include "sorter/work.h"

namespace sorter {

// Writes to `out` the records 0..first+count-1 of the register file `in`:
// the records before `first` at their place, and sortable record first + k
// at first + p, where `places` holds the pair (p, k) at k. The records are
// sent to the regions of "sorted.dbb" that hold their places, then each
// region is read back, put in order in memory and written again.
// `before_writing` runs once the temporary file of this step has its room on
// the disk, before anything is written to `out`. Throws IoError.
void place_records(File in, File out, std::int64_t first, std::uint32_t count, File places,
                   const std::function<void()>& before_writing, const Work& work);

}  // namespace sorter
