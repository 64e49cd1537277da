// The register sorter as a whole: arguments, the sorted copy of the register
// file in "sorted.dbb", and its reports.
#pragma once

#include <cstdio>

#include "sorter/phases.h"
#include "sorter/work.h"

namespace sorter {

// Runs the sorter on argv as the program receives it; reports go to `err`.
// Temporary files go to TMPDIR when it is set, else beside "sorted.dbb".
// Returns the exit status: 0 done, 1 failed, 2 wrong arguments. `phases`,
// when given, gets the time of each phase of the sort.
int qorder(int argc, const char* const* argv, std::FILE* err, const Limits& limits = {}, Phases* phases = nullptr);

}  // namespace sorter
