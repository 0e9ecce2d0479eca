#pragma once
#include <string>

namespace qm {

// A level's clock as the market shows it: minutes and seconds, two digits each ("01:34").
// Negative counts as 0.
std::string clockText(int seconds);

} // namespace qm
