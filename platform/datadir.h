// The installed data directory: where an installed program finds the files
// that come with it (the compiled help files), beside its own bin/ directory
// wherever the package was installed.
#pragma once

#include <string>

namespace platform {

// The path of `name` in the data directory of the running program's
// installation, or empty when there is no such file.
std::string installed_data_file(const std::string& name);

}  // namespace platform
