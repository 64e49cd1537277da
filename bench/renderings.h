// Two other renderings of qorder's steps, for the benchmark to measure qorder
// against: the copy, then the same partition sort on "sorted.dbb" either
// mapped whole into memory (the floor of the algorithm) or with a seek and a
// read for every key read (the cost model of the original machine). Both run
// in the current directory and return an exit status.
#pragma once

namespace bench {

int run_mapped(const char* name, char mode);
int run_stdio(const char* name, char mode);

}  // namespace bench
