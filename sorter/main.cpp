// qorder: writes to "sorted.dbb" a copy of a register file sorted by the key
// of the chosen mode. See man/qorder.1.
#include <malloc.h>

#include <cstdio>

#include "sorter/qorder.h"

int main(int argc, char** argv) {
  // Large buffers come from the system and go back to it when freed, so the
  // memory held is what each step of the sort needs, not the sum of them.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  return sorter::qorder(argc, argv, stderr);
}
