// Two pieces of work that share nothing, done at once on the machine's
// cores.
#pragma once

#include <exception>
#include <system_error>
#include <thread>

namespace sorter {

// Runs f on a thread of its own and g on this one; waits for both, then
// throws on what either threw (f's first). Without a thread to be had, runs
// them one after the other.
template <class F, class G>
void side_by_side(F f, G g) {
  std::exception_ptr f_failed;
  std::thread other;
  try {
    other = std::thread([&] {
      try {
        f();
      } catch (...) {
        f_failed = std::current_exception();
      }
    });
  } catch (const std::system_error&) {
    f();
    g();
    return;
  }
  try {
    g();
  } catch (...) {
    other.join();
    throw;
  }
  other.join();
  if (f_failed) std::rethrow_exception(f_failed);
}

}  // namespace sorter
