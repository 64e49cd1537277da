// The time each phase of a sort takes, for the benchmark to print beside
// the totals: wall time, and the user and system time of the whole process
// (both threads). The program keeps no such record; the sort marks where
// each phase begins, and the marks cost nothing when no one records them.
#pragma once

#include <string>
#include <vector>

namespace sorter {

struct PhaseTime {
  std::string name;
  double wall = 0, user = 0, system = 0;  // seconds
};

class Phases {
 public:
  // Ends the phase before, if any, and begins `name`.
  void begin(const char* name);
  // Ends the phase under way.
  void end();
  const std::vector<PhaseTime>& times() const { return times_; }

 private:
  struct Mark {
    double wall, user, system;
  };
  static Mark now();
  std::vector<PhaseTime> times_;
  Mark started_{};
  bool running_ = false;
};

}  // namespace sorter
