/*
 * Sets its node's draw order once, when it awakes.
 */
#include "shell/particlesortingorder.h"

#include "engine/Node.h"

namespace qm {

void particlesortingorder::awake() { node()->order = kOrder; }

} // namespace qm
