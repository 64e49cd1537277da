// Test support for the sorter; see support.h. The model is written straight
// from the described steps and shares no code with the sorter.
#include "support.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace sorter_test {

// mkdtemp replaces the six X's in the buffer itself and creates the directory, so `path_` takes
// the edited name; on failure the constructor throws, so a TempDir never exists without its
// directory.
TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qorder-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Errors from the removal are ignored because a destructor must not throw.
  std::filesystem::remove_all(path_, ignored);
}

Bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  // The whole stream is copied in binary, so a file with NULs or CRLFs comes back byte for byte.
  all << in.rdbuf();
  return all.str();
}

void write_file(const std::string& path, const Bytes& bytes) {
  // The file is truncated first, so no tail of an older, longer file stays behind; write errors
  // are not reported.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// F_OK asks only whether the path exists, not whether it can be read.
bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Fields go at fixed offsets of a 134-byte record: tag at 0, text_1 from 8, text_2 from 15, number
// little-endian at 40-41, value as a two's-complement word at 50-51. The zeros already in place
// end each text; number 1000 (0x03E8), for example, gives bytes E8 03.
Bytes record(const Fields& f) {
  Bytes r(134, '\0');
  r[0] = f.tag;
  r.replace(8, f.text_1.size(), f.text_1);
  r.replace(15, f.text_2.size(), f.text_2);
  r[40] = static_cast<char>(f.number & 0xFF);
  r[41] = static_cast<char>(f.number >> 8);
  r[50] = static_cast<char>(static_cast<std::uint16_t>(f.value) & 0xFF);
  r[51] = static_cast<char>(static_cast<std::uint16_t>(f.value) >> 8);
  // A text that runs past the end makes `replace` grow the string, so cutting back to 134 keeps
  // every record one size.
  return r.substr(0, 134);
}

std::string tags(const Bytes& file) {
  std::string t;
  // Only whole records count; a trailing fragment shorter than 134 bytes adds no tag.
  for (std::size_t at = 0; at + 134 <= file.size(); at += 134) t += file[at];
  return t;
}

namespace {

// The result is 0..n-1 by modulo; n must not be zero.
unsigned pick(std::mt19937& rng, unsigned n) { return static_cast<unsigned>(rng() % n); }

// A text slot: a short text and its NUL, then garbage; or the slot filled.
void fill_text(std::mt19937& rng, Bytes& r, int at, int width, const std::vector<std::string>& pool) {
  static const std::string letters = "aAbBzZ_`[e";
  // One slot in five is filled with letters and has no NUL, so a text read from offset 8 runs on
  // into the slot at 15 and beyond.
  if (pick(rng, 5) == 0) {
    for (int k = 0; k < width; ++k) r[at + k] = letters[pick(rng, letters.size())];
    return;
  }
  const std::string& text = pool[pick(rng, pool.size())];
  r.replace(at, text.size(), text);
  r[at + text.size()] = '\0';
  // The bytes after the NUL are never zero (1..255), so a key that read past the NUL would show up
  // as wrong.
  for (int k = static_cast<int>(text.size()) + 1; k < width; ++k) r[at + k] = static_cast<char>(1 + pick(rng, 255));
}

}  // namespace

Bytes random_register(std::uint32_t seed) {
  static const std::vector<std::string> texts_1 = {"", "a", "A", "ab", "AB", "aB", "Ab", "abc", "_x", "[", "`",
                                                   "Zed", "zed", "\xE9t\xE9", "e"};
  static const std::vector<std::string> texts_2 = {"", "Smith", "smith", "SMITH", "Smithers", "SMITHERS", "jones",
                                                   "Jones", "\xFF", "_"};
  static const std::vector<unsigned> numbers = {0, 7, 9, 10, 12, 99, 100, 999, 1000, 9999, 10000, 65535};
  static const std::vector<int> values = {-32768, -5, -1, 0, 1, 2, 3, 32767};
  std::mt19937 rng(seed);
  // One seed in four gives 100 to 599 records, the rest 0 to 39, so empty files come up too.
  unsigned count = pick(rng, 4) == 0 ? 100 + pick(rng, 500) : pick(rng, 40);
  Bytes file;
  for (unsigned n = 0; n < count; ++n) {
    Bytes r(134, '\0');
    // Every byte starts random, so the bytes the sorter does not read differ from record to
    // record; bytes 0-1 then get the record's number to tell records apart.
    for (char& c : r) c = static_cast<char>(pick(rng, 256));
    r[0] = static_cast<char>(n & 0xFF);
    r[1] = static_cast<char>(n >> 8);
    fill_text(rng, r, 8, 7, texts_1);
    fill_text(rng, r, 15, 25, texts_2);
    // One draw in four is uniform over the whole 16-bit range; the others come from lists of edge
    // values such as 9, 10, 9999 and 10000.
    unsigned number = pick(rng, 4) == 0 ? pick(rng, 65536) : numbers[pick(rng, numbers.size())];
    int value = pick(rng, 4) == 0 ? static_cast<int>(pick(rng, 65536)) - 32768 : values[pick(rng, values.size())];
    r[40] = static_cast<char>(number & 0xFF);
    r[41] = static_cast<char>(number >> 8);
    r[50] = static_cast<char>(value & 0xFF);
    // The mask keeps the high byte of a negative value's two's complement: -1 becomes FF FF,
    // -32768 becomes 00 80.
    r[51] = static_cast<char>((value >> 8) & 0xFF);
    // In one record in twelve every zero byte from offset 8 on is replaced with a non-zero byte,
    // so the text read from offset 8 runs to the record's end.
    if (pick(rng, 12) == 0) {
      // No NUL from the first text to the record's end.
      for (int k = 8; k < 134; ++k)
        if (r[k] == '\0') r[k] = static_cast<char>(1 + pick(rng, 255));
    }
    file += r;
  }
  // One file in three ends with 1 to 133 stray bytes, never a whole record.
  if (pick(rng, 3) == 0) {
    unsigned fragment = 1 + pick(rng, 133);
    for (unsigned k = 0; k < fragment; ++k) file += static_cast<char>(pick(rng, 256));
  }
  return file;
}

Bytes seeded_records(std::uint32_t first_seed, std::size_t count) {
  Bytes records;
  // Each seed's whole records are appended in one piece, so the result can hold more than `count`
  // records; a count of zero returns an empty string.
  for (std::uint32_t seed = first_seed; records.size() < 134 * count; ++seed) {
    Bytes part = random_register(seed);
    records += part.substr(0, part.size() / 134 * 134);
  }
  return records;
}

namespace {

// The sorter's steps on records held in memory.
struct Model {
  std::vector<Bytes> records;
  // '1', '2' and '3' pick the key; any other mode falls to the text_2-then-number key in text_key.
  char mode;

  // Reads record n. The steps read records outside a range that is already
  // empty; the key found there decides nothing, so it may be anything.
  Bytes read(int n) const { return n >= 0 && n < static_cast<int>(records.size()) ? records[n] : Bytes(134, '\0'); }

  static std::string text_at(const Bytes& r, int at) {
    std::string t;
    // The text ends at the first NUL or at the record's end, whichever comes first.
    for (int k = at; k < 134 && r[k] != '\0'; ++k) t += r[k];
    return t;
  }

  static std::string number_text(const Bytes& r) {
    unsigned v = static_cast<unsigned char>(r[40]) | static_cast<unsigned char>(r[41]) << 8;
    // The number is zero-padded to five digits (7 gives "00007", 65535 stays "65535"), so
    // comparing the texts orders the numbers by value.
    std::string prefix = v < 10 ? "0000" : v < 100 ? "000" : v < 1000 ? "00" : v < 10000 ? "0" : "";
    return prefix + std::to_string(v);
  }

  std::string text_key(int n) const {
    Bytes r = read(n);
    if (mode == '1') return number_text(r) + text_at(r, 8) + text_at(r, 15);
    if (mode == '2') return text_at(r, 8) + number_text(r) + text_at(r, 15);
    return text_at(r, 15) + number_text(r);
  }

  std::int32_t value_key(int n) const {
    Bytes r = read(n);
    // The two bytes are read as a signed 16-bit value: 00 80 gives -32768.
    return static_cast<std::int16_t>(static_cast<unsigned char>(r[50]) | static_cast<unsigned char>(r[51]) << 8);
  }

  static int compare(const std::string& a, const std::string& b) {
    const char* pa = a.c_str();
    const char* pb = b.c_str();
    for (std::size_t k = 0;; ++k) {
      // Bytes compare as unsigned, so 0xFF sorts after every ASCII byte.
      unsigned ca = static_cast<unsigned char>(pa[k]), cb = static_cast<unsigned char>(pb[k]);
      if (ca == cb) {
        if (ca == 0) return 0;
        continue;
      }
      // Only A-Z are folded, to lower case, so '_' (0x5F) sorts before "Z" (folded to 0x7A). The
      // NUL ends the shorter string, so a prefix sorts first. Only -1, 0 and 1 are returned, which
      // the scans in sort_range test with ==.
      if (ca >= 'A' && ca <= 'Z') ca += 32;
      if (cb >= 'A' && cb <= 'Z') cb += 32;
      if (ca == cb) continue;
      return ca < cb ? -1 : 1;
    }
  }

  void swap_records(int a, int b) {
    // Both records are copied before either is written, so the swap also works when a equals b.
    Bytes first = records[a], second = records[b];
    records[b] = first;
    records[a] = second;
  }

  void sort_range(int lo, int hi) {
    int i = lo, j = hi;
    // The pivot key is taken once, before any swap, so moving the middle record does not change
    // it.
    int m = (lo + hi) / 2;
    std::string pivot_text;
    std::int32_t pivot_value = 0;
    if (mode == '3')
      pivot_value = value_key(m);
    else
      pivot_text = text_key(m);
    // The `i < hi` and `j > lo` tests stop the scans at the range's ends. An empty range such as
    // lo 1, hi -1 (m 0) swaps nothing and recurses nowhere.
    do {
      if (mode == '3') {
        while (value_key(i) < pivot_value && i < hi) ++i;
        while (value_key(j) > pivot_value && j > lo) --j;
      } else {
        while (compare(text_key(i), pivot_text) == -1 && i < hi) ++i;
        while (compare(text_key(j), pivot_text) == 1 && j > lo) --j;
      }
      // When i equals j the record swaps with itself and both indices step past it, so they cross
      // and the loop ends.
      if (i <= j) {
        swap_records(i, j);
        ++i;
        --j;
      }
    } while (i <= j);
    // Records strictly between j and i equal the pivot and stay where they are.
    if (lo < j) sort_range(lo, j);
    if (i < hi) sort_range(i, hi);
  }
};

}  // namespace

Bytes model_sorted(const Bytes& file, const std::string& name, char mode) {
  Model model{{}, mode};
  // Only whole records are kept, so any trailing fragment is left out of the result.
  for (std::size_t at = 0; at + 134 <= file.size(); at += 134) model.records.push_back(file.substr(at, 134));
  // For these two names sorting starts at record 1, for any other at record 2; records before
  // `first` keep their places, and a file with at most `first` records comes back unchanged.
  int first = name == "monthly.dbb" || name == "tax.dbb" ? 1 : 2;
  model.sort_range(first, static_cast<int>(model.records.size()) - 1);
  Bytes out;
  for (const Bytes& r : model.records) out += r;
  return out;
}

namespace {

// Runs `argv` in `dir` with `prepare` called in the child before the exec.
template <class Prepare>
Outcome run_in(const std::string& dir, const std::vector<std::string>& args, Prepare prepare) {
  std::string err_path = dir + "/.qorder-err";
  // O_CLOEXEC closes this descriptor at the exec, while the copy that dup2 makes as fd 2 stays
  // open for the program.
  int fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return {127, "cannot make " + err_path};
  pid_t pid = fork();
  if (pid == 0) {
    alarm(60);  // a sorter that never ends fails the test instead of hanging it
    if (dup2(fd, 2) < 0 || chdir(dir.c_str()) != 0) _exit(127);
    prepare();
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // execv does not search PATH, so argv[0] must be a path to the program.
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(fd);
  int status = 0;
  waitpid(pid, &status, 0);
  // A signal gives 128 plus its number, the way shells report it, so a run stopped by the alarm is
  // told apart from an exit.
  Outcome run{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), read_file(err_path)};
  // The error file is removed so that `dir` holds only what the program left.
  unlink(err_path.c_str());
  return run;
}

}  // namespace

Outcome run_qorder(const std::string& dir, const std::vector<std::string>& args, int input) {
  std::vector<std::string> argv{QORDER_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_in(dir, argv, [input] {
    // With no input given, the child keeps the test's own standard input.
    if (input >= 0 && dup2(input, 0) < 0) _exit(127);
  });
}

Outcome run_qorder_as_nobody(const std::string& dir, const std::vector<std::string>& args, const std::string& tmpdir) {
  std::vector<std::string> argv{"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", QORDER_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  // `tmpdir` is captured by reference; that holds because the child uses it before run_in returns.
  return run_in(dir, argv, [&tmpdir] {
    if (tmpdir.empty()) unsetenv("TMPDIR");
    else setenv("TMPDIR", tmpdir.c_str(), 1);
  });
}

Outcome run_in_process(const std::string& dir, const std::vector<std::string>& args, const sorter::Limits& limits) {
  std::filesystem::path old = std::filesystem::current_path();
  // This changes the whole process's working directory until it is restored below.
  std::filesystem::current_path(dir);
  std::vector<const char*> argv{"qorder"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  std::FILE* f = std::tmpfile();
  // argc counts the program name added in front of `args`; argv ends with a null pointer.
  int status = sorter::qorder(static_cast<int>(args.size()) + 1, argv.data(), f, limits);
  // The error text written to the temporary file is read back from its start.
  std::rewind(f);
  std::string err;
  for (int c; (c = std::fgetc(f)) != EOF;) err += static_cast<char>(c);
  std::fclose(f);
  std::filesystem::current_path(old);
  return {status, err};
}

}  // namespace sorter_test
