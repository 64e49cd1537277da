// Register keys: number texts, key building per mode, texts that fill their
// slots, the comparison's case folding and byte order, value keys, and the
// name test for the leading records.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "sorter/register.h"
#include "support.h"

namespace {

using sorter_test::Fields;

std::string key_of(const Fields& f, char mode) {
  std::string r = sorter_test::record(f);
  unsigned char key[sorter::text_key_size];
  sorter::record_text_key(reinterpret_cast<const unsigned char*>(r.data()), mode, key);
  return reinterpret_cast<const char*>(key);
}

int compare(const std::string& a, const std::string& b) {
  return sorter::compare_text_keys(reinterpret_cast<const unsigned char*>(a.c_str()),
                                   reinterpret_cast<const unsigned char*>(b.c_str()));
}

TEST(NumberText, AlwaysFiveDigits) {
  const struct {
    unsigned value;
    const char* text;
  } rows[] = {{0, "00000"},     {7, "00007"},     {9, "00009"},     {10, "00010"},    {99, "00099"},
              {100, "00100"},   {999, "00999"},   {1000, "01000"},  {1234, "01234"},  {9999, "09999"},
              {10000, "10000"}, {40000, "40000"}, {65535, "65535"}};
  for (const auto& row : rows) {
    char out[6] = {};
    sorter::number_text(static_cast<std::uint16_t>(row.value), out);
    EXPECT_STREQ(out, row.text) << row.value;
  }
}

TEST(TextKey, PartsInTheOrderOfEachMode) {
  Fields f{"ab", "Smith", 12, 0, '?'};
  EXPECT_EQ(key_of(f, '1'), "00012abSmith");
  EXPECT_EQ(key_of(f, '2'), "ab00012Smith");
  EXPECT_EQ(key_of(f, '4'), "Smith00012");
}

TEST(TextKey, FullSlotsRunOnButStopAtTheRecordsEnd) {
  // key_text_1 fills its 7 bytes: it runs on into key_text_2.
  EXPECT_EQ(key_of({"abcdefg", "xy", 1, 0, '?'}, '2'), "abcdefgxy00001xy");
  // key_text_2 fills its 25 bytes: it runs on into key_number (0x4241 = "AB").
  EXPECT_EQ(key_of({"", std::string(25, 'q'), 0x4241, 0, '?'}, '4'), std::string(25, 'q') + "AB" + "16961");
  // No NUL anywhere after byte 8: both texts end at byte 133.
  std::string r(134, 'z');
  unsigned char key[sorter::text_key_size];
  sorter::record_text_key(reinterpret_cast<const unsigned char*>(r.data()), '1', key);
  unsigned number = 'z' | 'z' << 8;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(key)),
            std::to_string(number) + std::string(126, 'z') + std::string(119, 'z'));
}

TEST(CompareTextKeys, Table) {
  const struct {
    const char* a;
    const char* b;
    int result;
  } rows[] = {
      {"", "", 0},
      {"abc", "abc", 0},
      {"ABC", "abc", 0},        // letters fold to lower case
      {"aBc", "AbC", 0},
      {"ab", "abc", -1},        // a prefix is the smaller
      {"abc", "ab", 1},
      {"abd", "ABC", 1},
      {"_a", "a", -1},          // '_' (95) lies below 'a' after the fold
      {"_a", "A", -1},
      {"[", "a", -1},
      {"`", "Z", -1},
      {"Z", "[", 1},
      {"Smith00099", "Smithers00001", -1},  // digits lie below letters
      {"\xE9", "z", 1},         // bytes 128-255 after all ASCII
      {"\xC9", "\xE9", -1},     // and are not folded
      {"1", "9", -1},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(compare(row.a, row.b), row.result) << row.a << " vs " << row.b;
    EXPECT_EQ(compare(row.b, row.a), -row.result) << row.b << " vs " << row.a;
  }
}

TEST(TextKey, CaseVariantsOfKeyText1CompareEqual) {
  EXPECT_EQ(compare(key_of({"AbC", "Jones", 5, 0, '?'}, '2'), key_of({"aBc", "Jones", 5, 0, '?'}, '2')), 0);
  EXPECT_EQ(compare(key_of({"AbC", "Jones", 5, 0, '?'}, '1'), key_of({"abc", "jONES", 5, 0, '?'}, '1')), 0);
}

TEST(TextKey, SmithBeforeSmithersInMode4WhateverTheNumbers) {
  EXPECT_EQ(compare(key_of({"", "Smith", 65535, 0, '?'}, '4'), key_of({"", "Smithers", 0, 0, '?'}, '4')), -1);
}

TEST(TextKey, UnderscoreBeforeLettersInMode2) {
  for (const char* letter : {"a", "A", "z", "Z"})
    EXPECT_EQ(compare(key_of({"_zz", "", 0, 0, '?'}, '2'), key_of({letter, "", 0, 0, '?'}, '2')), -1) << letter;
}

TEST(ValueKey, SignedSixteenBits) {
  const struct {
    int value;
  } rows[] = {{-32768}, {-5}, {-1}, {0}, {3}, {32767}};
  for (const auto& row : rows) {
    std::string r = sorter_test::record({"", "", 0, static_cast<std::int16_t>(row.value), '?'});
    EXPECT_EQ(sorter::record_value_key(reinterpret_cast<const unsigned char*>(r.data())), row.value);
  }
}

TEST(FirstSortedRecord, ExactNamesOnly) {
  const struct {
    const char* name;
    int first;
  } rows[] = {{"monthly.dbb", 1}, {"tax.dbb", 1},     {"TAX.DBB", 2},   {"Tax.dbb", 2},
              {"C:tax.dbb", 2},   {"./tax.dbb", 2},   {"dir/monthly.dbb", 2},
              {"tax.dbb ", 2},    {"other.dbb", 2},   {"", 2}};
  for (const auto& row : rows) EXPECT_EQ(sorter::first_sorted_record(row.name), row.first) << row.name;
}

TEST(Mode, OnlyOneToFour) {
  for (int c = 0; c < 256; ++c) EXPECT_EQ(sorter::valid_mode(static_cast<char>(c)), c >= '1' && c <= '4') << c;
}

}  // namespace

namespace {

// The sort compares records against the pivot without building their keys;
// that must give what building the key and comparing it gives.
TEST(CompareRecordKey, SameAsBuildingTheKey) {
  std::string records = sorter_test::seeded_records(1, 2000);
  const auto* base = reinterpret_cast<const unsigned char*>(records.data());
  const std::size_t count = records.size() / 134;
  std::mt19937 rng(7);
  int decided_equal = 0;
  for (char mode : {'1', '2', '4'}) {
    for (int trial = 0; trial < 20000; ++trial) {
      const unsigned char* a = base + rng() % count * 134;
      const unsigned char* b = base + rng() % count * 134;
      unsigned char key_a[sorter::text_key_size], pivot[sorter::text_key_size];
      sorter::record_text_key(a, mode, key_a);
      sorter::record_text_key(b, mode, pivot);
      // Now and then the pivot is a prefix of the record's key, or it with more.
      if (trial % 7 == 1) std::memcpy(pivot, key_a, sorter::text_key_size), pivot[rng() % 12] = 0;
      if (trial % 7 == 2) std::memcpy(pivot, key_a, sorter::text_key_size);
      int expected = sorter::compare_text_keys(key_a, pivot);
      decided_equal += expected == 0;
      ASSERT_EQ(sorter::compare_record_key(a, mode, pivot), expected) << "mode " << mode << " trial " << trial;
    }
  }
  EXPECT_GT(decided_equal, 1000);
}

}  // namespace
