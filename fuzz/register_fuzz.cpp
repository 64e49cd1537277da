// Fuzz target for the register record's keys: any records give, in every
// mode, text keys that end inside their buffer, a comparison that is an
// ordering (-1, 0 or +1, antisymmetric, transitive), and the sort's quick
// walk of a record against a key agrees with building the record's key and
// comparing the two, and the comparable form of each key, which the ranks of
// keys are found from, gives byte by byte the same order as the comparison.
// Each record and each key lives in a heap block of its exact size, so
// AddressSanitizer sees any byte read or written past either.
//
// Input layout: whole 134-byte records, up to eight of them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "sorter/key_ranks.h"
#include "sorter/register.h"

namespace {

constexpr std::size_t most_records = 8;

using Block = std::unique_ptr<unsigned char[]>;

Block copy_of(const std::uint8_t* data, std::size_t size) {
    Block b(new unsigned char[size]);
    std::memcpy(b.get(), data, size);
    return b;
}

void check(bool holds) {
    if (!holds) std::abort();
}

// Two comparable keys byte by byte, a key that is the beginning of the other
// first: -1, 0 or +1.
int compare_bytes(const unsigned char* a, int a_length, const unsigned char* b, int b_length) {
    const int c = std::memcmp(a, b, static_cast<std::size_t>(std::min(a_length, b_length)));
    if (c != 0) return c < 0 ? -1 : 1;
    return a_length < b_length ? -1 : a_length > b_length ? 1 : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::size_t n = std::min(size / sorter::record_size, most_records);
    if (n == 0) return 0;
    std::vector<Block> records;
    for (std::size_t i = 0; i < n; ++i) records.push_back(copy_of(data + i * sorter::record_size, sorter::record_size));

    for (const char mode : {'1', '2', '4'}) {
        std::vector<Block> keys, comparable;  // text keys and their comparable forms
        std::vector<int> lengths;              // of the comparable forms
        for (const Block& r : records) {
            Block key(new unsigned char[sorter::text_key_size]);
            sorter::record_text_key(r.get(), mode, key.get());
            check(std::memchr(key.get(), 0, sorter::text_key_size) != nullptr);
            keys.push_back(std::move(key));
            Block form(new unsigned char[sorter::text_key_size]);
            lengths.push_back(sorter::comparable_key(r.get(), mode, form.get()));
            check(lengths.back() < sorter::text_key_size && form[lengths.back()] == 0);
            comparable.push_back(std::move(form));
        }
        std::vector<int> order(n * n);
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = 0; j < n; ++j) {
                const int c = sorter::compare_text_keys(keys[i].get(), keys[j].get());
                check(c == -1 || c == 0 || c == 1);
                check(sorter::compare_record_key(records[i].get(), mode, keys[j].get()) == c);
                check(compare_bytes(comparable[i].get(), lengths[i], comparable[j].get(), lengths[j]) == c);
                order[i * n + j] = c;
            }
        }
        for (std::size_t i = 0; i < n; ++i) {
            check(order[i * n + i] == 0);
            for (std::size_t j = 0; j < n; ++j) {
                check(order[i * n + j] == -order[j * n + i]);
                for (std::size_t k = 0; k < n; ++k)
                    if (order[i * n + j] <= 0 && order[j * n + k] <= 0) check(order[i * n + k] <= 0);
            }
        }
    }

    for (const Block& r : records) {
        const std::int32_t value = sorter::record_value_key(r.get());
        check(value >= -32768 && value <= 32767);
    }
    // The name test on a name of any bytes.
    const std::size_t name_length = std::min<std::size_t>(size, 16);
    std::unique_ptr<char[]> name(new char[name_length + 1]);
    std::memcpy(name.get(), data, name_length);
    name[name_length] = '\0';
    const int first = sorter::first_sorted_record(name.get());
    check(first == 1 || first == 2);
    return 0;
}
