#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "render/Image.h"

namespace qm {

// Finished pictures kept on disk between starts, so a start reads small pictures instead of
// making them again. Each picture is one file named by a hash of its key text, in a folder of
// its source (root/SOURCE/HASH.px): a header (magic, version, size, key, a few bytes the maker
// adds, checksum) and the raw pixels. A file that is short, damaged, of another version or for another key is logged and
// ignored, and the picture made again overwrites it. The whole root is kept under a byte cap,
// the oldest files removed first.
class PictureCache {
public:
    struct Stats {
        long read = 0, stored = 0, rejected = 0;
    };
    static constexpr size_t kDefaultCap = size_t(48) << 20;
    static constexpr uint32_t kVersion = 2;

    // source: the folder name of this source's pictures (16 hex digits, see hashHex).
    PictureCache(std::string root, std::string source, size_t cap = kDefaultCap);

    // The player's picture cache: $QUILLMEAD_CACHE/pictures, else $XDG_CACHE_HOME/quillmead/pictures,
    // else ~/.cache/quillmead/pictures; empty when there is no home to put it in.
    static std::string userFolder();
    // 16 hex digits of a 64-bit hash of the bytes: file and folder names made from outside text.
    static std::string hashHex(const std::string& bytes);
    static uint64_t hash(const void* data, size_t bytes, uint64_t seed);
    // A hash of this program's file and of the loaded libraries whose names hold one of the
    // parts, by path, size and time of writing: pictures made by another build are not this one's.
    static std::string programIdentity(const std::vector<std::string>& libraries = {});

    // The picture stored under key (and the bytes stored with it in extra), or an empty one when
    // there is none or its file fails a check.
    Image find(const std::string& key, std::string* extra = nullptr);
    // Keeps the picture under key; a cache that cannot be written says so once and stops trying.
    void store(const std::string& key, const Image& img, const std::string& extra = {});

    std::string fileOf(const std::string& key) const;
    const std::string& folder() const { return folder_; }
    Stats stats() const;

private:
    void keepUnderCap(size_t added);

    const std::string root_, folder_;
    const size_t cap_;
    mutable std::mutex mutex_;
    Stats stats_;
    bool madeFolder_ = false, failed_ = false, scanned_ = false;
    size_t bytes_ = 0;  // the root's size as last counted, plus what this cache wrote since
};

} // namespace qm
