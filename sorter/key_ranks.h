// The ranks of the sortable records' keys, found with memory bounded
// whatever the file's size and the keys' lengths: runs of keys are sorted
// in memory and, when there is more than one, written to a temporary file
// and merged. Equal keys share a rank; a smaller key has a smaller rank.
#pragma once

#include <cstdint>

#include "sorter/files.h"
#include "sorter/index.h"
#include "sorter/register.h"
#include "sorter/work.h"

namespace sorter {

// The text key of mode '1', '2' or '4' in a form that orders as the key does
// under compare_text_keys when compared byte by byte, a key that is the
// beginning of another first: letters folded to small ones, and in mode '1'
// the leading number text as two bytes, high first. Returns its length; the
// NUL that ends it is not counted.
int comparable_key(const unsigned char* record, char mode, unsigned char* out);

// Reads records first..first+count-1 of the register file `in` and writes
// to `index`, in record order, the item (rank of its key under `mode`, k) of
// each sortable record k. Throws IoError.
void rank_keys(File in, char mode, std::int64_t first, std::uint32_t count, File index, const Work& work);

// The memory a key of sixteen bytes or fewer takes in rank_in_memory; a
// longer one takes one byte more than its length besides.
constexpr std::size_t short_key_bytes = 24;

// The same for `count` sortable records held in memory at `records`: puts
// at items[k] the rank of record k's key and k, its keys taking at most
// `memory` bytes. False when they need more: texts that run long.
bool rank_in_memory(const unsigned char* records, std::uint32_t count, char mode, Ranked* items, std::size_t memory);

}  // namespace sorter
