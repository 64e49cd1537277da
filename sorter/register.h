// The register record and its sort keys. A register file is a plain run of
// 134-byte records; the sorter reads four fields of each and builds from them
// the key of one of four sort modes. Keys are built from a record already in
// memory: where the record comes from is the caller's business.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sorter {

constexpr int record_size = 134;
constexpr int key_text_1_at = 8;    // 7-byte slot
constexpr int key_text_2_at = 15;   // 25-byte slot
constexpr int key_number_at = 40;   // 16-bit unsigned
constexpr int key_value_at = 50;    // 16-bit signed

// Longest text key: five digits and two texts that run to the record's end.
constexpr int text_key_size = 5 + (record_size - key_text_1_at) + (record_size - key_text_2_at) + 1;

using Record = unsigned char[record_size];

// True for the modes the sorter accepts: '1', '2', '3' and '4'.
bool valid_mode(char mode);

// Number of the first record that takes part in sorting: 1 for the names
// "monthly.dbb" and "tax.dbb" exactly as they stand, 2 for any other name.
int first_sorted_record(const char* file_name);

// The five-digit number text of key_number: 7 gives "00007".
void number_text(std::uint16_t value, char out[5]);

// Builds the NUL-terminated text key of mode '1', '2' or '4' into `key`
// (text_key_size bytes). A text without a NUL in its slot reads on into the
// bytes after it, but never past the record's last byte.
void record_text_key(const unsigned char* record, char mode, unsigned char* key);

// The value key of mode '3': key_value widened with its sign.
std::int32_t record_value_key(const unsigned char* record);

// -1, 0 or +1; letters compare without regard to case (A-Z fold to a-z).
int compare_text_keys(const unsigned char* a, const unsigned char* b);

}  // namespace sorter
