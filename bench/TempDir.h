#pragma once
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

// A fresh data folder under the system's temporary folder for one bench run, removed with
// everything in it when the run is over (or earlier, by remove()).
struct TempDir {
    std::string path;
    explicit TempDir(const char* name = "qm-bench") {
        std::string tmpl = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("no temporary folder could be made for " + tmpl);
        path = tmpl;
    }
    ~TempDir() { remove(); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    void remove() {
        if (path.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
        path.clear();
    }
};
