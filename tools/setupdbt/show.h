// setupdbt's `show`: every field of a settings file, decoded.
#pragma once

#include <cstdio>

// Prints the settings record in the file at `path` to `out`; 0, or 1 after
// reporting on the standard error stream that the file cannot be read.
int show_settings_file(const char* path, std::FILE* out);
