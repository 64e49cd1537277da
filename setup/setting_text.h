// The settings record by name, as text: every setting's name (the record's
// field names, the directory slots as acct_dir.1 to acct_dir.15), its value
// written out, and a value read back into the record's bytes the way the
// setup screen that edits the field would store it. A value after "raw:" is
// stored as it stands. Whatever get_setting writes, set_setting takes back to
// the same bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "setup/settings.h"

// The sixteen colours of an attribute, by number: "black" ... "white".
extern const char* const colour_names[16];

// The baud rates of the serial parameter byte, by its top three bits.
extern const int serial_bauds[8];

// The names, in the record's order.
const std::vector<std::string>& setting_names();

// The value of setting `name` in the form set_setting takes back to the same
// bytes: the setting's own form, or "raw:" and the bytes where the record holds
// what no screen stores; nothing for a name that is not a setting. Only
// printable ASCII.
std::optional<std::string> get_setting(const SettingsRecord& record, std::string_view name);

// Stores `value` into setting `name`. An empty result means done; otherwise
// it says why the name or the value was refused, and the record is unchanged.
std::string set_setting(SettingsRecord& record, std::string_view name, std::string_view value);

// `text` with every byte that is not printable ASCII written as \xNN.
std::string escaped(std::string_view text);
// `text` as a message shows what it was given: escaped, and only its start
// when it is long.
std::string shown_text(std::string_view text);
