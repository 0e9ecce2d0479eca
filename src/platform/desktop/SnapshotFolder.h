#pragma once
#include <optional>
#include <string>
#include <vector>

namespace qm {

// Saved-game snapshots as files in one folder (the data folder's cloud/, or a folder a sync tool
// shares between machines). A write is atomic: a temporary file beside the snapshot, flushed to
// disk, renamed over it, and the folder flushed, so a crash leaves the old text or the new one.
// A sync tool's conflict copies (name.sync-conflict-*, "name (conflicted copy ...)", name.conflict*)
// are the other machine's text: they stand until the conflict is resolved.
class SnapshotFolder {
public:
    explicit SnapshotFolder(std::string folder) : folder_(std::move(folder)) {}

    const std::string& folder() const { return folder_; }

    // Letters, digits, '_', '-' and '.', not starting with '.': never a path out of the folder.
    static bool validName(const std::string& name);

    // The text, or nullopt when there is no such snapshot (or it cannot be read: `why` says).
    std::optional<std::string> read(const std::string& name, std::string* why) const;
    bool write(const std::string& name, const std::string& text, std::string* why) const;
    // The conflict copies of a snapshot, oldest name first.
    std::vector<std::string> conflictCopies(const std::string& name) const;
    std::optional<std::string> readCopy(const std::string& file, std::string* why) const;
    // Removes the conflict copies; false when one stays.
    bool removeConflictCopies(const std::string& name, std::string* why) const;

private:
    std::string folder_;
};

} // namespace qm
