#pragma once

namespace qm {

// libcurl's process-wide start, done once before the first transfer of any client (ad
// configuration, mail, the connectivity page). False when libcurl could not start.
bool curlReady();

} // namespace qm
