/*
 * Parses the file anew on each call and returns a copy of the one table, which outlives the parsed
 * document.
 */
#include "platform/desktop/SettingsTable.h"

#include <filesystem>

#include "engine/Log.h"

namespace qm {

std::optional<toml::table> readSettingsTable(const std::string& path, const std::string& name, const std::string& otherwise) {
    // With an error code exists() does not throw; a path that cannot be examined counts as
    // missing.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return std::nullopt;
    toml::table root;
    try {
        root = toml::parse_file(path);
    } catch (const toml::parse_error&) {
        return std::nullopt;  // the settings reader already said the file does not parse
    }
    if (!root.contains(name)) return std::nullopt;
    if (const toml::table* t = root[name].as_table()) return *t;
    logError(path + ": " + name + " is not a table; " + otherwise);
    return std::nullopt;
}

} // namespace qm
