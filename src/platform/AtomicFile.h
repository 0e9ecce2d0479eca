#pragma once
#include <optional>
#include <string>

namespace qm {

// Replaces a file so that a crash leaves the old bytes or the new ones, never a mix: a temporary
// file beside it, flushed to disk, renamed over it, then the folder flushed. False with the
// reason in `why` (the old file is left as it was). Bytes this program already wrote there this
// way, still in the file, are not written again.
bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string* why);

// The whole file, or nullopt with the reason (a missing file included).
std::optional<std::string> readWholeFile(const std::string& path, std::string* why);

} // namespace qm
