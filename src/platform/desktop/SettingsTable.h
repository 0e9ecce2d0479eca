#pragma once
#include <optional>
#include <string>
#include <toml++/toml.h>

namespace qm {

// One table of settings.toml, for the readers of their own table. Nothing when the file is
// missing, does not parse (the settings reader says so) or has no such table; a key of that name
// that is not a table is a log line ending with `otherwise`.
std::optional<toml::table> readSettingsTable(const std::string& path, const std::string& name, const std::string& otherwise);

} // namespace qm
