// Key building and comparison for register records. The sort builds the
// pivot's key once per pass and walks each record against it (register.h),
// so no key is formatted in its inner loop.
#include "sorter/register.h"

#include <cstring>

namespace sorter {

bool valid_mode(char mode) { return mode >= '1' && mode <= '4'; }

int first_sorted_record(const char* file_name) {
  return std::strcmp(file_name, "monthly.dbb") == 0 || std::strcmp(file_name, "tax.dbb") == 0 ? 1 : 2;
}

namespace {

// Appends the text starting at `at`, up to its NUL or the record's end.
unsigned char* append_text(const unsigned char* record, int at, unsigned char* out) {
  const void* nul = std::memchr(record + at, 0, record_size - at);
  std::size_t length = nul ? static_cast<const unsigned char*>(nul) - (record + at) : record_size - at;
  std::memcpy(out, record + at, length);
  return out + length;
}

unsigned char* append_number(const unsigned char* record, unsigned char* out) {
  std::uint16_t v = static_cast<std::uint16_t>(record[key_number_at] | record[key_number_at + 1] << 8);
  number_text(v, reinterpret_cast<char*>(out));
  return out + 5;
}

}  // namespace

void record_text_key(const unsigned char* record, char mode, unsigned char* key) {
  unsigned char* out = key;
  switch (mode) {
    case '1':
      out = append_number(record, out);
      out = append_text(record, key_text_1_at, out);
      out = append_text(record, key_text_2_at, out);
      break;
    case '2':
      out = append_text(record, key_text_1_at, out);
      out = append_number(record, out);
      out = append_text(record, key_text_2_at, out);
      break;
    case '4':
      out = append_text(record, key_text_2_at, out);
      out = append_number(record, out);
      break;
    default:
      break;
  }
  *out = 0;
}

int compare_text_keys(const unsigned char* a, const unsigned char* b) {
  for (;; ++a, ++b) {
    unsigned ca = *a, cb = *b;
    if (ca == cb) {
      if (ca == 0) return 0;
      continue;
    }
    if (ca >= 'A' && ca <= 'Z') ca += 32;
    if (cb >= 'A' && cb <= 'Z') cb += 32;
    if (ca != cb) return ca < cb ? -1 : 1;
  }
}

}  // namespace sorter
