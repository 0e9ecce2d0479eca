#pragma once
#include <string>

namespace qm {

// How this run was started, for the few components that care (a service of the engine).
struct RunOptions {
    bool directScene = false;  // opened straight into a scene: no splash, no privacy panel
    int level = 0;             // the level chosen on the command line; 0: none
    std::string dataDir;       // the data folder; empty: none (the save file is not kept)
};

} // namespace qm
