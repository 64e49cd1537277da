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

// Asks the processor for the lines of the record at `record`, to be
// written soon, where it is far from the last ones used.
inline void prefetch_record(const unsigned char* record) {
  __builtin_prefetch(record, 1);
  __builtin_prefetch(record + 64, 1);
  __builtin_prefetch(record + record_size - 1, 1);
}

// True for the modes the sorter accepts: '1', '2', '3' and '4'.
bool valid_mode(char mode);

// Number of the first record that takes part in sorting: 1 for the names
// "monthly.dbb" and "tax.dbb" exactly as they stand, 2 for any other name.
int first_sorted_record(const char* file_name);

// The five-digit number text of key_number: 7 gives "00007".
inline void number_text(std::uint16_t value, char out[5]) {
  unsigned v = value;
  for (int k = 4; k >= 0; --k) {
    out[k] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
}

// Builds the NUL-terminated text key of mode '1', '2' or '4' into `key`
// (text_key_size bytes). A text without a NUL in its slot reads on into the
// bytes after it, but never past the record's last byte.
void record_text_key(const unsigned char* record, char mode, unsigned char* key);

// The value key of mode '3': key_value widened with its sign.
inline std::int32_t record_value_key(const unsigned char* record) {
  return static_cast<std::int16_t>(record[key_value_at] | record[key_value_at + 1] << 8);
}

// -1, 0 or +1; letters compare without regard to case (A-Z fold to a-z).
int compare_text_keys(const unsigned char* a, const unsigned char* b);

// The same as compare_text_keys of the record's text key and `key`, without
// building the record's key: the walk stops at the first byte that decides.
// This is the sort's inner loop.
inline int compare_record_key(const unsigned char* record, char mode, const unsigned char* key);

namespace detail {

inline unsigned fold(unsigned c) { return c - 'A' < 26u ? c + 32 : c; }

// Walks `n` bytes of `part` against the key at `key`, which moves on;
// -1 or +1 when a byte decides, 0 when the part matched.
inline int walk(const unsigned char* part, int n, const unsigned char*& key) {
  for (int k = 0; k < n; ++k, ++key) {
    unsigned a = part[k], b = *key;
    if (a == b) continue;
    a = fold(a);
    b = fold(b);
    if (a != b) return a < b ? -1 : 1;
  }
  return 0;
}

// As walk, for the text at `at` that ends at its NUL or the record's end.
inline int walk_text(const unsigned char* record, int at, const unsigned char*& key) {
  for (int k = at; k < record_size && record[k] != 0; ++k, ++key) {
    unsigned a = record[k], b = *key;
    if (a == b) continue;
    a = fold(a);
    b = fold(b);
    if (a != b) return a < b ? -1 : 1;
  }
  return 0;
}

// The number text walked digit by digit, each worked out only when reached.
inline int walk_number(const unsigned char* record, const unsigned char*& key) {
  unsigned v = record[key_number_at] | record[key_number_at + 1] << 8;
  static constexpr unsigned place[5] = {10000, 1000, 100, 10, 1};
  for (int k = 0; k < 5; ++k, ++key) {
    unsigned a = '0' + v / place[k] % 10, b = *key;
    if (a != b) return a < fold(b) ? -1 : 1;  // a digit never folds nor equals a folded letter
  }
  return 0;
}

}  // namespace detail

inline int compare_record_key(const unsigned char* record, char mode, const unsigned char* key) {
  int r;
  switch (mode) {
    case '1':
      if ((r = detail::walk_number(record, key)) || (r = detail::walk_text(record, key_text_1_at, key)) ||
          (r = detail::walk_text(record, key_text_2_at, key)))
        return r;
      break;
    case '2':
      if ((r = detail::walk_text(record, key_text_1_at, key)) || (r = detail::walk_number(record, key)) ||
          (r = detail::walk_text(record, key_text_2_at, key)))
        return r;
      break;
    case '4':
      if ((r = detail::walk_text(record, key_text_2_at, key)) || (r = detail::walk_number(record, key))) return r;
      break;
    default:
      break;
  }
  // The record's key has ended: equal if the other has too, else the smaller.
  return *key == 0 ? 0 : -1;
}

}  // namespace sorter
