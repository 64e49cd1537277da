// The register sorter as a whole: arguments, the copy of the register file
// into "sorted.dbb" and the sort of that copy, with its reports.
#pragma once

#include <cstdio>

namespace sorter {

// Runs the sorter on argv as the program receives it; reports go to `err`.
// Returns the exit status: 0 done, 1 failed, 2 wrong arguments.
int qorder(int argc, const char* const* argv, std::FILE* err);

}  // namespace sorter
