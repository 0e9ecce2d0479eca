#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <unistd.h>
#include <unordered_map>

namespace qm {

namespace {

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The bytes this program last wrote to each path, flushed and renamed into place with the folder
// flushed too: the same bytes again, with the file still holding them, are already on disk, so
// writing them again would only pay two more flushes (the save text is written several times as a
// scene starts).
class DurableWrites {
public:
    bool alreadyOnDisk(const std::string& path, const std::string& bytes) {
        {
            std::lock_guard<std::mutex> hold(mutex_);
            auto it = last_.find(path);
            if (it == last_.end() || it->second != fingerprint(bytes)) return false;
        }
        auto now = readWholeFile(path, nullptr);
        return now && *now == bytes;
    }
    void wrote(const std::string& path, const std::string& bytes) {
        std::lock_guard<std::mutex> hold(mutex_);
        last_[path] = fingerprint(bytes);
    }
    void forget(const std::string& path) {
        std::lock_guard<std::mutex> hold(mutex_);
        last_.erase(path);
    }

private:
    static std::pair<size_t, size_t> fingerprint(const std::string& bytes) {
        return {bytes.size(), std::hash<std::string>{}(bytes)};
    }
    std::mutex mutex_;
    std::unordered_map<std::string, std::pair<size_t, size_t>> last_;
};

DurableWrites& durableWrites() {
    static DurableWrites writes;
    return writes;
}

} // namespace

bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string* why) {
    if (durableWrites().alreadyOnDisk(path, bytes)) return true;
    durableWrites().forget(path);
    std::string tmp = path + ".tmp-XXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        if (why) *why = "cannot make a temporary file beside " + path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) ok = false, err = errno;
    if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) ok = false, err = errno;
    if (!ok) {
        ::unlink(tmp.c_str());
        if (why) *why = "writing " + path + " failed: " + std::strerror(err);
        return false;
    }
    // The rename is kept only once the folder is on disk too.
    if (int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        if (::fsync(dir) == 0) durableWrites().wrote(path, bytes);
        ::close(dir);
    }
    return true;
}

std::optional<std::string> readWholeFile(const std::string& path, std::string* why) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (why) *why = "cannot open " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::string bytes;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (why) *why = "reading " + path + " failed: " + std::strerror(errno);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.append(buf, size_t(n));
    }
    ::close(fd);
    return bytes;
}

} // namespace qm
