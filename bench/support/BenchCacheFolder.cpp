#include <cstdlib>

#include "../TempDir.h"

namespace {

// A bench never writes into the player's cache folder: unless the run names one, the pictures
// it draws are kept in a folder of this run, removed when it ends.
struct RunCacheFolder {
    TempDir dir{"qm-bench-cache"};
    RunCacheFolder() { setenv("QUILLMEAD_CACHE", dir.path.c_str(), 0); }
};
RunCacheFolder runCacheFolder;

} // namespace
