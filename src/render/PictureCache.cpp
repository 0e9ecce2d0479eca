/*
 * Stores finished pictures as checksummed files and reads them back by key. A lookup turns the key
 * into a path, checks the file's header, size, key and checksum, and treats a failed check as a
 * miss. A store builds the whole file in memory, writes it under a temporary name, renames it and
 * then trims the root to its cap. The mutex guards the counters, the flags and the byte total, and
 * is held through the disk work of a store, while a lookup reads its file without it. The first
 * failed write ends storing for that object, but lookups go on.
 */
#include "render/PictureCache.h"

#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <tuple>
#include <vector>

#include "engine/Log.h"

namespace qm {

namespace fs = std::filesystem;

namespace {

// The file's header; the key's bytes, the extra bytes and then the pixels (this machine's byte
// order: the cache never leaves it) follow.
struct Header {
    // Compared as four raw bytes, with no terminator.
    char magic[4];
    uint32_t version, w, h, keyBytes, extraBytes;
    uint64_t checksum;  // over the key, the extra bytes and the pixels
};
// 4 + 5 * 4 + 8 = 32 leaves no padding, so the struct can be written and read as raw bytes. A
// change to its layout needs a new kVersion.
static_assert(sizeof(Header) == 32);
constexpr char kMagic[4] = {'Q', 'M', 'P', 'C'};
// kMaxSide bounds what a damaged header can make the reader allocate: 8192 * 8192 * 4 bytes is 256
// MiB.
constexpr uint32_t kMaxSide = 8192, kMaxExtra = 4096;
// Seeds file names as well as checksums, so changing it leaves existing files unfound.
constexpr uint64_t kSeed = 0x51c0ffee5eedULL;

// Each hash seeds the next, so the order key, extra, pixels is part of the file format; reader and
// writer both go through here.
uint64_t checksumOf(const std::string& key, const std::string& extra, const uint32_t* px, size_t count) {
    uint64_t h = PictureCache::hash(extra.data(), extra.size(), PictureCache::hash(key.data(), key.size(), kSeed));
    return PictureCache::hash(px, count * 4, h);
}

// Accepts lower case only, as hashHex prints it. Text after the 16 digits is not looked at, so
// callers check the length themselves.
bool isHex16(const std::string& s, size_t from = 0) {
    if (s.size() < from + 16) return false;
    return std::all_of(s.begin() + ptrdiff_t(from), s.begin() + ptrdiff_t(from) + 16,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Only what this cache writes is ever counted or removed, whatever folder it was pointed at.
bool isOurFolder(const fs::path& p) { return p.filename().string().size() == 16 && isHex16(p.filename().string()); }
bool isOurFile(const fs::path& p) {
    std::string name = p.filename().string();
    return isHex16(name) && (name.size() == 19 || name.compare(19, 5, ".tmp-") == 0) && name.compare(16, 3, ".px") == 0;
}

// read may deliver less than asked, so it is repeated until the count is met. A signal means
// another try; reaching the end of the file early is a failure.
bool readAll(int fd, void* to, size_t bytes) {
    auto* p = static_cast<char*>(to);
    while (bytes > 0) {
        ssize_t n = ::read(fd, p, bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        bytes -= size_t(n);
    }
    return true;
}

// The picture in path stored under key, its extra bytes in extra; empty with why set when the
// file fails a check, empty with why empty when there is no file.
Image readPicture(const std::string& path, const std::string& key, std::string& extra, std::string& why) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) why = std::string("cannot be read: ") + std::strerror(errno);
        return {};
    }
    // Closes the descriptor on each of the returns below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    Header hd{};
    // The size comes from the open descriptor, not the path, so it belongs to the file being read
    // even if a store renames a new one into place meanwhile.
    if (::fstat(fd, &st) != 0 || size_t(st.st_size) < sizeof hd || !readAll(fd, &hd, sizeof hd)) {
        why = "is shorter than its header";
        return {};
    }
    if (std::memcmp(hd.magic, kMagic, 4) != 0) {
        why = "is not a picture cache file";
        return {};
    }
    if (hd.version != PictureCache::kVersion) {
        why = "is of version " + std::to_string(hd.version) + ", this build reads " + std::to_string(PictureCache::kVersion);
        return {};
    }
    // A 4x3 picture with a 10-byte key and 20 extra bytes must be 32 + 10 + 20 + 48 = 110 bytes.
    // The limits and the exact size are tested before anything is allocated from the header's
    // numbers.
    size_t want = sizeof hd + hd.keyBytes + size_t(hd.extraBytes) + size_t(hd.w) * size_t(hd.h) * 4;
    if (hd.w == 0 || hd.h == 0 || hd.w > kMaxSide || hd.h > kMaxSide || hd.keyBytes != key.size() ||
        hd.extraBytes > kMaxExtra || size_t(st.st_size) != want) {
        why = "holds " + std::to_string(st.st_size) + " bytes, not the " + std::to_string(want) + " of a " +
              std::to_string(hd.w) + "x" + std::to_string(hd.h) + " picture of this key";
        return {};
    }
    std::string stored(key.size(), '\0');
    Image img(int(hd.w), int(hd.h));
    extra.assign(hd.extraBytes, '\0');
    if (!readAll(fd, stored.data(), stored.size()) || !readAll(fd, extra.data(), extra.size()) ||
        !readAll(fd, img.px.data(), img.px.size() * 4)) {
        why = "cannot be read to its end";
        return {};
    }
    // Two keys can hash to the same file name, so the full key text decides.
    if (stored != key) {
        why = "holds another picture";
        return {};
    }
    if (checksumOf(key, extra, img.px.data(), img.px.size()) != hd.checksum) {
        why = "fails its checksum";
        return {};
    }
    return img;
}

} // namespace

// folder_ is built from root_, which must stay declared before it. The disk is not touched until
// the first lookup or store.
PictureCache::PictureCache(std::string root, std::string source, size_t cap)
    : root_(std::move(root)), folder_(root_ + "/" + source), cap_(cap) {}

// A variable set to an empty string counts as unset and the next one is tried.
std::string PictureCache::userFolder() {
    if (const char* own = std::getenv("QUILLMEAD_CACHE"); own && *own) return std::string(own) + "/pictures";
    // A relative XDG_CACHE_HOME is invalid and ignored, as the XDG base directory rules say.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/') return std::string(xdg) + "/quillmead/pictures";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.cache/quillmead/pictures";
    return {};
}

// Takes eight bytes at a time and the rest singly: 19 bytes are two words and three single steps.
// memcpy allows unaligned data. The result depends on the machine's byte order.
uint64_t PictureCache::hash(const void* data, size_t bytes, uint64_t h) {
    constexpr uint64_t kMul = 0x9e3779b97f4a7c15ULL;
    const auto* p = static_cast<const unsigned char*>(data);
    size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        uint64_t word;
        std::memcpy(&word, p + i, 8);
        h = (h ^ word) * kMul;
        // Multiplication carries changes only upwards; this folds the high half back into the low
        // one.
        h ^= h >> 32;
    }
    for (; i < bytes; ++i) h = (h ^ p[i]) * kMul;
    return h ^ (h >> 29);
}

std::string PictureCache::hashHex(const std::string& bytes) {
    char out[17];
    // Zero padding keeps the name at 16 digits, the length isOurFolder requires; the 17th byte is
    // the terminator.
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(hash(bytes.data(), bytes.size(), kSeed)));
    return out;
}

std::string PictureCache::programIdentity(const std::vector<std::string>& libraries) {
    struct Found {
        const std::vector<std::string>* parts;
        std::vector<std::string> files;
    } found{&libraries, {"/proc/self/exe"}};
    // dl_iterate_phdr takes a plain function pointer, so the lambda captures nothing and reaches
    // its state through data. Returning 0 continues the walk.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* f = static_cast<Found*>(data);
            std::string name = info->dlpi_name ? info->dlpi_name : "";
            for (const std::string& part : *f->parts)
                if (!name.empty() && name.find(part) != std::string::npos) {
                    f->files.push_back(name);
                    // A library matching several parts is listed once.
                    break;
                }
            return 0;
        },
        &found);
    std::string text;
    for (const std::string& file : found.files) {
        struct stat st {};
        text += file;
        // stat follows the /proc/self/exe link, so size and time are those of the program file
        // itself. A file that cannot be examined adds just its name.
        if (::stat(file.c_str(), &st) == 0)
            text += " " + std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
        text += "\n";
    }
    return hashHex(text);
}

std::string PictureCache::fileOf(const std::string& key) const { return folder_ + "/" + hashHex(key) + ".px"; }

PictureCache::Stats PictureCache::stats() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return stats_;
}

// Reads before taking the lock. A store replaces files by rename, so the reader gets either the
// old file or the new one, whole.
Image PictureCache::find(const std::string& key, std::string* extra) {
    std::string path = fileOf(key), why, stored;
    Image img = readPicture(path, key, stored, why);
    // Cleared on a miss, because a file that fails a late check has already filled stored.
    if (extra) *extra = img.empty() ? std::string() : std::move(stored);
    std::lock_guard<std::mutex> hold(mutex_);
    if (!img.empty()) {
        ++stats_.read;
    } else if (!why.empty()) {
        // A file that exists but fails counts as rejected and is warned about; one that is merely
        // absent gets a debug line.
        ++stats_.rejected;
        logWarn("picture cache: " + path + " " + why + "; the picture is made again");
    } else {
        logDebug("picture cache: no " + path + " yet; the picture is made and kept");
    }
    return img;
}

void PictureCache::store(const std::string& key, const Image& img, const std::string& extra) {
    // Pictures that cannot be kept are passed over silently and do not set failed_, so later
    // stores still work.
    if (img.empty() || key.size() > (1u << 20) || extra.size() > kMaxExtra) return;
    std::lock_guard<std::mutex> hold(mutex_);
    if (failed_) return;
    // Setting failed_ makes later stores return early, which also limits the warning to one.
    auto fail = [&](const std::string& why) {
        failed_ = true;
        logWarn("picture cache: cannot write into " + folder_ + ": " + why + "; pictures are made at every start");
    };
    // The folder is made at the first store, so a cache that is only read leaves none behind.
    if (!madeFolder_) {
        std::error_code ec;
        fs::create_directories(folder_, ec);
        if (ec) return fail(ec.message());
        madeFolder_ = true;
    }
    Header hd{};
    std::memcpy(hd.magic, kMagic, 4);
    hd.version = kVersion;
    hd.w = uint32_t(img.w);
    hd.h = uint32_t(img.h);
    hd.keyBytes = uint32_t(key.size());
    hd.extraBytes = uint32_t(extra.size());
    hd.checksum = checksumOf(key, extra, img.px.data(), img.px.size());
    // This order, header, key, extra, pixels, must match the reads in readPicture.
    std::string bytes(reinterpret_cast<const char*>(&hd), sizeof hd);
    bytes += key;
    bytes += extra;
    bytes.append(reinterpret_cast<const char*>(img.px.data()), img.px.size() * 4);

    // A temporary file renamed into place, so a reader never sees half a picture. Not flushed to
    // disk: a file torn by a crash fails its checks and is made again.
    std::string path = fileOf(key), tmp = path + ".tmp-XXXXXX";
    // mkstemp fills in the X's with a unique name, so two programs storing the same key do not
    // write into one file. It lies in the target folder, which keeps the rename within one
    // filesystem.
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) return fail(std::strerror(errno));
    bool ok = true;
    // A write may take only part of the buffer; done moves on by what was accepted.
    for (size_t done = 0; ok && done < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += size_t(n);
    }
    // errno is saved before close can change it. close can itself report a write error, so its
    // result counts too.
    int err = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) ok = false, err = errno;
    if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) ok = false, err = errno;
    if (!ok) {
        ::unlink(tmp.c_str());
        return fail(std::strerror(err));
    }
    ++stats_.stored;
    // Must follow the rename: the first count then finds the new file under its final name.
    keepUnderCap(bytes.size());
}

// Counts the root once, at this cache's first write (a start that only reads never walks it),
// then adds what it writes. Past the cap the oldest files go until a quarter of it is free.
void PictureCache::keepUnderCap(size_t added) {
    struct File {
        fs::file_time_type written;
        uintmax_t bytes;
        fs::path path;
    };
    std::vector<File> files;
    std::vector<fs::path> folders;
    // Refills both lists and returns the total. Errors inside a folder have their own codes, so
    // they do not end the walk over the root.
    auto count = [&] {
        files.clear();
        folders.clear();
        size_t total = 0;
        std::error_code ec;
        for (fs::directory_iterator d(root_, ec), end; !ec && d != end; d.increment(ec)) {
            if (!isOurFolder(d->path()) || !d->is_directory(ec)) continue;
            folders.push_back(d->path());
            std::error_code fe;
            for (fs::directory_iterator f(d->path(), fe); !fe && f != end; f.increment(fe)) {
                // Temporary names left by an interrupted write are counted too, and so removed in
                // their turn.
                if (!isOurFile(f->path())) continue;
                std::error_code se;
                uintmax_t n = f->file_size(se);
                auto t = f->last_write_time(se);
                // Another program may have removed the file since it was listed; it is left out.
                if (se) continue;
                files.push_back({t, n, f->path()});
                total += size_t(n);
            }
        }
        return total;
    };
    if (!scanned_) {
        // The file just stored is already in this count, so added is not added again.
        bytes_ = count();
        scanned_ = true;
    } else {
        // Overwriting a file adds its full size once more, so this sum can run high until the next
        // count.
        bytes_ += added;
    }
    if (bytes_ <= cap_) return;
    // files is empty unless this call has just scanned. Counting again supplies the list to delete
    // from and corrects the total.
    if (files.empty()) bytes_ = count();
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return std::tie(a.written, a.path) < std::tie(b.written, b.path); });
    std::error_code ec;
    for (const File& f : files) {
        // With the default 48 MiB cap, deletion stops at 36 MiB, so the next stores do not each
        // trigger another trim.
        if (bytes_ <= cap_ / 4 * 3) break;
        // A file already gone returns false and is not subtracted. The min keeps the unsigned
        // total from wrapping below zero.
        if (fs::remove(f.path, ec)) bytes_ -= std::min(bytes_, size_t(f.bytes));
    }
    // This cache's own folder stays even when empty: madeFolder_ remains true, so store would not
    // create it again.
    for (const fs::path& d : folders)
        if (d != fs::path(folder_) && fs::is_empty(d, ec)) fs::remove(d, ec);
}

} // namespace qm
