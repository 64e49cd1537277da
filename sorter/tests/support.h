// Test support for the sorter: temporary directories, files as byte strings,
// register records made to order, random register files from fixed seeds, a
// plain model of the sort's steps, and a runner for the real qorder program.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "sorter/qorder.h"

namespace sorter_test {

using Bytes = std::string;

// A fresh directory, removed with everything in it at the end of the scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

Bytes read_file(const std::string& path);
void write_file(const std::string& path, const Bytes& bytes);
bool exists(const std::string& path);

// A record with the given fields; bytes the sorter does not read hold `tag`
// at offset 0 (to tell records apart) and zeros elsewhere.
struct Fields {
  std::string text_1, text_2;
  std::uint16_t number = 0;
  std::int16_t value = 0;
  char tag = '?';
};
Bytes record(const Fields& f);
// The tags (byte 0) of the records of a file, in order.
std::string tags(const Bytes& file);

// A register file made from a seed: many equal keys, case variants, texts
// that fill their slots (or the whole record), negative values, garbage after
// the NULs, sometimes a trailing fragment.
Bytes random_register(std::uint32_t seed);
// At least `count` whole records from the files of seeds first_seed, first_seed + 1 ...
Bytes seeded_records(std::uint32_t first_seed, std::size_t count);

// The copy and sort exactly as the steps are described, all in memory:
// what "sorted.dbb" must hold after `qorder name mode`.
Bytes model_sorted(const Bytes& file, const std::string& name, char mode);

struct Outcome {
  int status;
  std::string err;
};
// Runs the real qorder in `dir` with the given arguments, and `input` as
// its standard input when given.
Outcome run_qorder(const std::string& dir, const std::vector<std::string>& args, int input = -1);
// Runs the real qorder in `dir` as the user nobody (uid and gid 65534, no
// other groups) through setpriv, with TMPDIR set to `tmpdir`, or unset when
// it is empty: a user whose writes the file system may refuse, as it never
// refuses root's.
Outcome run_qorder_as_nobody(const std::string& dir, const std::vector<std::string>& args, const std::string& tmpdir);
// Runs the sorter in this process, in `dir`, within the given memory limits.
Outcome run_in_process(const std::string& dir, const std::vector<std::string>& args, const sorter::Limits& limits);

}  // namespace sorter_test
