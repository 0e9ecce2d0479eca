#include <cstdlib>

#include "TempDir.h"

namespace {

// The unit tests never write into the player's cache folder: unless the run names one, the
// pictures the tests draw are kept in a folder of this run, removed when it ends.
struct RunCacheFolder {
    TempDir dir{"qm-cache"};
    RunCacheFolder() { setenv("QUILLMEAD_CACHE", dir.path.c_str(), 0); }
};
RunCacheFolder runCacheFolder;

} // namespace
