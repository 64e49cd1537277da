// Writing the sorted copy from the register file once the order is known:
// every record is read from the register file and written to its place in
// "sorted.dbb", with memory bounded whatever the file's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace sorter {

// Records placed in memory at a time: two buffers of this many are held, or
// four when two regions are ordered at once.
constexpr std::size_t default_region_records = (4u << 20) / 134;

// Writes to `out` the records 0..first+count-1 of the register file `in`:
// the records before `first` at their place, sortable record first + k at
// first + place[k]. When the sortable records outnumber `region_records`,
// they are first sent to the region of "sorted.dbb" that holds their places,
// then each region is read back, put in order and written again. Throws
// IoError.
void place_records(int in, int out, std::int64_t first, std::uint32_t count, std::unique_ptr<std::uint32_t[]> place,
                   std::size_t region_records = default_region_records);

}  // namespace sorter
