// setupdbt's `show`: every field of a settings file, decoded.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "setup/settings.h"

// Prints the settings record in the file at `path` to `out`; 0, or 1 after
// reporting on the standard error stream that the file cannot be read.
int show_settings_file(const char* path, std::FILE* out);
// The same record as one JSON object of every setting's `get` text.
int show_settings_json(const char* path, std::FILE* out);

// Reads the record of `path` into `r` (a short file leaves the rest zero);
// false after reporting why it could not be read.
bool read_record(const char* path, SettingsRecord& r, std::size_t& got, bool& longer);

// `text` in double quotes; a byte that is not printable ASCII is written as
// \xNN for people, or for JSON as the code point of the same number
// (\u0000-\u00FF, so the text keeps its bytes), with " and \ escaped too.
std::string quote(std::string_view text, bool json);
