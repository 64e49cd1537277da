// qorder: copies a register file into "sorted.dbb" and sorts the copy by the
// key of the chosen mode. See man/qorder.1.
#include <cstdio>

#include "sorter/qorder.h"

int main(int argc, char** argv) { return sorter::qorder(argc, argv, stderr); }
