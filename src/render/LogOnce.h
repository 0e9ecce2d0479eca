#pragma once
#include <set>
#include <string>

#include "engine/Log.h"

namespace qm {

// A drawing problem is logged the first time it is met, not once per frame.
inline void warnOnce(const std::string& what) {
    static std::set<std::string> said;
    if (said.insert(what).second) logWarn(what);
}

} // namespace qm
