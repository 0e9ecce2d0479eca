/*
 * Keeps each snapshot as a file of the same name in one folder, and finds the conflict copies that
 * file-syncing programs leave beside it. read() and write() check the name before a path is built
 * from it. A caller can list the copies, read them with readCopy() and remove them; the snapshot
 * itself stays.
 */
#include "platform/desktop/SnapshotFolder.h"

#include <algorithm>
#include <filesystem>

#include "platform/AtomicFile.h"

namespace qm {

namespace fs = std::filesystem;

namespace {
// The marker must follow the name directly: for "save1", "save1.conflict-a" is a copy, while
// "save1" itself and "save10.conflict-a" are not.
bool isCopyOf(const std::string& file, const std::string& name) {
    if (file.size() <= name.size() || file.compare(0, name.size(), name) != 0) return false;
    const std::string rest = file.substr(name.size());
    return rest.rfind(".sync-conflict", 0) == 0 || rest.rfind(" (conflicted copy", 0) == 0 ||
           rest.rfind(".conflict", 0) == 0;
}
} // namespace

// Without slashes or a leading dot, a name cannot be ".." or point outside the folder.
bool SnapshotFolder::validName(const std::string& name) {
    if (name.empty() || name.size() > 128 || name[0] == '.') return false;
    return std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '.';
    });
}

// Takes names as conflictCopies() gives them; validName() would refuse the spaces and brackets in
// "save1 (conflicted copy)".
std::optional<std::string> SnapshotFolder::readCopy(const std::string& file, std::string* why) const {
    return readWholeFile(folder_ + "/" + file, why);
}

std::optional<std::string> SnapshotFolder::read(const std::string& name, std::string* why) const {
    if (!validName(name)) {
        *why = "not a snapshot name: " + name;
        return std::nullopt;
    }
    std::error_code ec;
    if (!fs::exists(folder_ + "/" + name, ec)) {
        *why = "no snapshot " + name + " in " + folder_;
        return std::nullopt;
    }
    return readCopy(name, why);
}

bool SnapshotFolder::write(const std::string& name, const std::string& text, std::string* why) const {
    if (!validName(name)) {
        *why = "not a snapshot name: " + name;
        return false;
    }
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) {
        *why = "cannot create " + folder_ + ": " + ec.message();
        return false;
    }
    return writeFileAtomically(folder_ + "/" + name, text, why);
}

std::vector<std::string> SnapshotFolder::conflictCopies(const std::string& name) const {
    std::vector<std::string> out;
    std::error_code ec;
    // A folder that does not exist yet sets ec, and the list is empty.
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && isCopyOf(it->path().filename().string(), name))
            out.push_back(it->path().filename().string());
    // Directory order is unspecified; sorting makes it repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

bool SnapshotFolder::removeConflictCopies(const std::string& name, std::string* why) const {
    // The list is complete before the first removal, so the folder does not change while it is
    // being read. A failure stops the loop, and copies already removed stay removed.
    for (const auto& f : conflictCopies(name)) {
        std::error_code ec;
        fs::remove(folder_ + "/" + f, ec);
        if (ec) {
            *why = "cannot remove " + folder_ + "/" + f + ": " + ec.message();
            return false;
        }
    }
    return true;
}

} // namespace qm
