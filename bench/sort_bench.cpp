// Benchmark of qorder. Makes a register file of N records from a fixed seed,
// times `cp` copying it, then for each mode runs qorder and the two other
// renderings of its steps as child processes, measuring wall time and peak
// resident memory, checks that all three leave the same "sorted.dbb", and
// prints the figures and their ratios beside the targets for that size. It
// measures; it asserts nothing.
//
// Every run starts alike: no "sorted.dbb", and nothing left for the system
// to write back from the run before. The copy runs --runs times first;
// qorder and the mapped rendering run in turn, --runs times each; medians
// are compared. The seek-and-read rendering, which takes minutes, runs once.
// Last, the sorter's own code runs once more in a child of the benchmark,
// which records the wall, user and system time of each phase of the sort.
//
//   sort_bench --qorder PATH [--records N] [--dir DIR] [--modes 1234]
//              [--runs N] [--no-stdio] [--no-mapped]
//   sort_bench mapped|stdio NAME MODE   (one rendering, in the current directory)
//   sort_bench phases NAME MODE         (the phases of one sort, in the current directory)
//   sort_bench make NAME N              (only the register file)
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "renderings.h"
#include "sorter/phases.h"
#include "sorter/qorder.h"
#include "sorter/register.h"

namespace {

using sorter::record_size;

// Names, values and numbers with many repeats and case variants, as a real
// register would hold them.
void make_register(const std::string& path, long records) {
  static const char* texts_1[] = {"chq", "CHQ", "dep", "Dep", "xfer", "atm", "ATM", "fee", "int", "_adj"};
  static const char* texts_2[] = {"Smith", "smith", "Smithers", "Jones", "JONES", "Brown", "Acme Ltd", "Grocer",
                                  "Landlord", "Power Co", "Water", "Payroll", "Bank", "Garage", "Doctor"};
  std::mt19937 rng(20261212);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::perror(path.c_str());
    std::exit(1);
  }
  std::vector<unsigned char> r(record_size);
  for (long n = 0; n < records; ++n) {
    for (auto& c : r) c = static_cast<unsigned char>(rng());
    const char* t1 = texts_1[rng() % std::size(texts_1)];
    const char* t2 = texts_2[rng() % std::size(texts_2)];
    std::memset(&r[8], 0, 32);
    std::memcpy(&r[8], t1, std::strlen(t1));
    std::memcpy(&r[15], t2, std::strlen(t2));
    unsigned number = rng() % 20000;
    int value = static_cast<int>(rng() % 20000) - 10000;
    r[40] = static_cast<unsigned char>(number);
    r[41] = static_cast<unsigned char>(number >> 8);
    r[50] = static_cast<unsigned char>(value);
    r[51] = static_cast<unsigned char>(value >> 8);
    std::fwrite(r.data(), r.size(), 1, f);
  }
  std::fclose(f);
}

struct Measure {
  int status;
  double seconds;
  double cpu_seconds;  // user and system: wall time suffers on a busy machine
  long peak_kib;
  double user_seconds, system_seconds;
};

double seconds_of(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

Measure run_child(const std::string& dir, const std::vector<std::string>& argv) {
  std::filesystem::remove(dir + "/sorted.dbb");
  std::filesystem::remove(dir + "/copy.dbb");
  sync();
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double user = seconds_of(usage.ru_utime), system = seconds_of(usage.ru_stime);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128, seconds, user + system, usage.ru_maxrss, user, system};
}

// Runs the sorter's code in a child in `dir`, as the program would run it,
// and returns the time of each phase. The child writes them to a pipe, one
// line a phase: name, wall, user and system seconds.
std::vector<sorter::PhaseTime> run_phases(const std::string& dir, const std::string& name, char mode) {
  std::filesystem::remove(dir + "/sorted.dbb");
  sync();
  int ends[2];
  if (pipe(ends) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    close(ends[0]);
    if (chdir(dir.c_str()) != 0) _exit(127);
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);  // as the program does
    const std::string m(1, mode);
    const char* argv[] = {"qorder", name.c_str(), m.c_str(), nullptr};
    sorter::Phases phases;
    int status = sorter::qorder(3, argv, stderr, {}, &phases);
    phases.end();
    std::FILE* out = fdopen(ends[1], "w");
    for (const sorter::PhaseTime& t : phases.times())
      std::fprintf(out, "%s %.6f %.6f %.6f\n", t.name.c_str(), t.wall, t.user, t.system);
    std::fclose(out);
    _exit(status);
  }
  close(ends[1]);
  std::vector<sorter::PhaseTime> times;
  std::FILE* in = fdopen(ends[0], "r");
  char phase[64];
  sorter::PhaseTime t;
  while (std::fscanf(in, "%63s %lf %lf %lf", phase, &t.wall, &t.user, &t.system) == 4) {
    t.name = phase;
    times.push_back(t);
  }
  std::fclose(in);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return times;
}

// Prints the phases' times; `idle` is the time the two cores were not
// working for the sort (the sorter runs at most two threads).
void print_phases(const std::vector<sorter::PhaseTime>& times) {
  if (times.empty()) {
    std::printf("      phases: the run FAILED\n");
    return;
  }
  std::printf("      %-9s %8s %8s %8s %8s   (one more run, of the sorter's code in a child)\n", "phase", "wall s",
              "user s", "sys s", "idle s");
  sorter::PhaseTime all{"all"};
  for (const sorter::PhaseTime& t : times) {
    std::printf("      %-9s %8.3f %8.3f %8.3f %8.3f\n", t.name.c_str(), t.wall, t.user, t.system,
                2 * t.wall - t.user - t.system);
    all.wall += t.wall;
    all.user += t.user;
    all.system += t.system;
  }
  std::printf("      %-9s %8.3f %8.3f %8.3f %8.3f\n", all.name.c_str(), all.wall, all.user, all.system,
              2 * all.wall - all.user - all.system);
}

bool same_file(const std::string& a, const std::string& b) {
  std::FILE* fa = std::fopen(a.c_str(), "rb");
  std::FILE* fb = std::fopen(b.c_str(), "rb");
  bool same = fa && fb;
  std::vector<char> ba(1 << 20), bb(1 << 20);
  while (same) {
    std::size_t na = std::fread(ba.data(), 1, ba.size(), fa), nb = std::fread(bb.data(), 1, bb.size(), fb);
    same = na == nb && std::memcmp(ba.data(), bb.data(), na) == 0;
    if (na == 0) break;
  }
  if (fa) std::fclose(fa);
  if (fb) std::fclose(fb);
  return same;
}

// The median of each figure over several runs; the highest peak memory. A
// failed run fails the lot.
Measure median(std::vector<Measure> runs) {
  Measure m{0, 0, 0, 0, 0, 0};
  auto middle = [&](auto field) {
    std::vector<double> v;
    for (const Measure& r : runs) v.push_back(r.*field);
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  m.seconds = middle(&Measure::seconds);
  m.cpu_seconds = middle(&Measure::cpu_seconds);
  m.user_seconds = middle(&Measure::user_seconds);
  m.system_seconds = middle(&Measure::system_seconds);
  for (const Measure& r : runs) {
    m.peak_kib = std::max(m.peak_kib, r.peak_kib);
    if (r.status != 0) m.status = r.status;
  }
  return m;
}

int usage() {
  std::fputs("usage: sort_bench --qorder PATH [--records N] [--dir DIR] [--modes 1234] [--runs N] [--no-stdio] [--no-mapped]\n"
             "       sort_bench mapped|stdio NAME MODE\n"
             "       sort_bench phases NAME MODE\n"
             "       sort_bench make NAME N\n",
             stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "mapped") == 0) return bench::run_mapped(argv[2], argv[3][0]);
  if (argc == 4 && std::strcmp(argv[1], "stdio") == 0) return bench::run_stdio(argv[2], argv[3][0]);
  if (argc == 4 && std::strcmp(argv[1], "phases") == 0) {
    print_phases(run_phases(".", argv[2], argv[3][0]));
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "make") == 0) {
    make_register(argv[2], std::atol(argv[3]));
    return 0;
  }

  std::string qorder, dir = ".", modes = "1234";
  long records = 1000000;
  int runs = 3;
  bool with_stdio = true, with_mapped = true;
  for (int k = 1; k < argc; ++k) {
    std::string a = argv[k];
    if (a == "--qorder" && k + 1 < argc) qorder = argv[++k];
    else if (a == "--records" && k + 1 < argc) records = std::atol(argv[++k]);
    else if (a == "--dir" && k + 1 < argc) dir = argv[++k];
    else if (a == "--modes" && k + 1 < argc) modes = argv[++k];
    else if (a == "--runs" && k + 1 < argc) runs = std::atoi(argv[++k]);
    else if (a == "--no-stdio") with_stdio = false;
    else if (a == "--no-mapped") with_mapped = false;
    else return usage();
  }
  if (qorder.empty() || records < 3 || runs < 1) return usage();
  qorder = std::filesystem::absolute(qorder).string();
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string work = (std::filesystem::absolute(dir) / "qorder-bench").string();
  std::filesystem::create_directories(work);
  const std::string name = "register.dbb";

  std::printf("register file: %ld records, %.1f MB, in %s\n", records, records * 134.0 / 1e6, work.c_str());
  std::fflush(stdout);
  make_register(work + "/" + name, records);

  std::vector<Measure> copy_runs;
  for (int run = 0; run < runs; ++run) copy_runs.push_back(run_child(work, {"/bin/cp", name, "copy.dbb"}));
  std::filesystem::remove(work + "/copy.dbb");
  const Measure copy = median(copy_runs);
  std::printf("cp of the register file: %.3f s wall, %.3f s cpu (median of %d)\n", copy.seconds, copy.cpu_seconds,
              runs);
  // What qorder must meet at this size.
  const double copy_limit = records >= 10000000 ? 4 : 0;

  std::printf("%-5s %-8s %10s %10s %10s %10s %12s %s\n", "mode", "program", "wall s", "cpu s", "user s", "sys s",
              "peak RSS MiB", "output");
  std::printf("(medians of %d runs of qorder and mapped, in turn; stdio once)\n", runs);
  bool all_met = true;
  for (char mode : modes) {
    const std::string m(1, mode);
    const std::string sorted = work + "/sorted.dbb", reference = work + "/reference.dbb";
    std::vector<Measure> qorder_runs, mapped_runs;
    bool qorder_same = true, mapped_same = true;
    for (int run = 0; run < runs; ++run) {
      qorder_runs.push_back(run_child(work, {qorder, name, m}));
      if (run == 0) std::filesystem::rename(sorted, reference);
      else qorder_same = qorder_same && same_file(sorted, reference);
      if (!with_mapped) continue;
      mapped_runs.push_back(run_child(work, {self, "mapped", name, m}));
      mapped_same = mapped_same && mapped_runs.back().status == 0 && same_file(sorted, reference);
    }
    Measure q = median(qorder_runs), mp{0, 0, 0, 0, 0, 0}, st{0, 0, 0, 0, 0, 0};
    std::printf("%-5c %-8s %10.3f %10.3f %10.3f %10.3f %12.1f %s\n", mode, "qorder", q.seconds, q.cpu_seconds,
                q.user_seconds, q.system_seconds, q.peak_kib / 1024.0,
                q.status != 0 ? "FAILED" : qorder_same ? "reference" : "DIFFERS FROM RUN TO RUN");
    all_met = all_met && q.status == 0 && qorder_same;
    if (with_mapped) {
      mp = median(mapped_runs);
      std::printf("%-5c %-8s %10.3f %10.3f %10.3f %10.3f %12.1f %s\n", mode, "mapped", mp.seconds, mp.cpu_seconds,
                  mp.user_seconds, mp.system_seconds,
                  mp.peak_kib / 1024.0, mapped_same ? "same as qorder" : "DIFFERS");
      all_met = all_met && mapped_same;
    }
    if (with_stdio) {
      st = run_child(work, {self, "stdio", name, m});
      bool same = st.status == 0 && same_file(sorted, reference);
      std::printf("%-5c %-8s %10.3f %10.3f %10.3f %10.3f %12.1f %s\n", mode, "stdio", st.seconds, st.cpu_seconds,
                  st.user_seconds, st.system_seconds,
                  st.peak_kib / 1024.0, same ? "same as qorder" : "DIFFERS");
      all_met = all_met && same;
    }
    std::fflush(stdout);
    bool rss_met = q.peak_kib <= 32 * 1024;
    std::printf("      targets: peak RSS %.1f <= 32 MiB %s", q.peak_kib / 1024.0, rss_met ? "met" : "MISSED");
    all_met = all_met && rss_met && q.status == 0;
    if (copy_limit > 0) {
      bool met = q.seconds <= copy_limit * copy.seconds;
      std::printf("; qorder/cp %.1fx <= %.0fx %s", q.seconds / copy.seconds, copy_limit, met ? "met" : "MISSED");
      all_met = all_met && met;
    } else {
      std::printf("; qorder/cp %.1fx", q.seconds / copy.seconds);
    }
    if (with_mapped) {
      bool met = q.seconds <= mp.seconds;
      std::printf("; qorder/mapped %.2f %s (cpu %.2f)", q.seconds / mp.seconds, met ? "<= 1 met" : "<= 1 MISSED",
                  q.cpu_seconds / mp.cpu_seconds);
      all_met = all_met && met;
    }
    if (with_stdio) {
      bool met = st.seconds >= 20 * q.seconds;
      std::printf("; stdio/qorder %.1fx >= 20x %s (cpu %.1fx)", st.seconds / q.seconds, met ? "met" : "MISSED",
                  st.cpu_seconds / q.cpu_seconds);
      all_met = all_met && met;
    }
    std::printf("\n");
    print_phases(run_phases(work, name, mode));
    std::fflush(stdout);
  }
  std::filesystem::remove_all(work);
  std::printf("%s\n", all_met ? "all targets met" : "some targets MISSED");
  return 0;
}
