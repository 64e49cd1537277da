// qorder: writes to "sorted.dbb" a copy of a register file sorted by the key
// of the chosen mode. See man/qorder.1.
#include <malloc.h>

#include <cstdio>

#include "program.h"
#include "sorter/qorder.h"

namespace {
constexpr const char* usage_text =
    "usage: qorder register-file mode   (mode 1, 2, 3 or 4)\n"
    "Writes the register file's records to sorted.dbb in the current directory,\n"
    "sorted by mode 1 number, texts; 2 first text, number, second text;\n"
    "3 signed value; 4 second text, number. monthly.dbb and tax.dbb keep their\n"
    "first record in place, any other name its first two. See qorder(1).\n";
}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2)
    if (int status = standard_option(argv[1], "qorder", usage_text); status >= 0) return status;
  // Large buffers come from the system and go back to it when freed, so the
  // memory held is what each step of the sort needs, not the sum of them.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  return sorter::qorder(argc, argv, stderr);
}
