// A scratch directory for the fuzz targets that go through files: on tmpfs
// when there is one (the settings file is synced on every save), removed
// when the fuzzer exits.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

inline std::filesystem::path make_scratch_directory(const char* name) {
    namespace fs = std::filesystem;
    static fs::path made;
    const fs::path base = fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path();
    std::string pattern = (base / (std::string(name) + ".XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    made = pattern;
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(made, ec);
    });
    return made;
}
