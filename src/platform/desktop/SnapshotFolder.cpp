#include "platform/desktop/SnapshotFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace qm {

namespace fs = std::filesystem;

namespace {
bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

bool isCopyOf(const std::string& file, const std::string& name) {
    if (file.size() <= name.size() || file.compare(0, name.size(), name) != 0) return false;
    const std::string rest = file.substr(name.size());
    return rest.rfind(".sync-conflict", 0) == 0 || rest.rfind(" (conflicted copy", 0) == 0 ||
           rest.rfind(".conflict", 0) == 0;
}
} // namespace

bool SnapshotFolder::validName(const std::string& name) {
    if (name.empty() || name.size() > 128 || name[0] == '.') return false;
    return std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '.';
    });
}

std::optional<std::string> SnapshotFolder::readCopy(const std::string& file, std::string* why) const {
    const std::string path = folder_ + "/" + file;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *why = path + " cannot be read";
        return std::nullopt;
    }
    std::string text((std::istreambuf_iterator<char>(in)), {});
    if (in.bad()) {
        *why = path + " cannot be read whole";
        return std::nullopt;
    }
    return text;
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
    std::string tmp = folder_ + "/." + name + ".tmp-XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0) {
        *why = "cannot make a temporary file in " + folder_ + ": " + std::strerror(errno);
        return false;
    }
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    int err = errno;
    ok = ::close(fd) == 0 && ok;
    const std::string target = folder_ + "/" + name;
    if (ok && std::rename(tmp.c_str(), target.c_str()) != 0) {
        err = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        *why = "writing " + target + " failed: " + std::strerror(err);
        return false;
    }
    // The rename itself is kept only once the folder is on disk.
    if (int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

std::vector<std::string> SnapshotFolder::conflictCopies(const std::string& name) const {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && isCopyOf(it->path().filename().string(), name))
            out.push_back(it->path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

bool SnapshotFolder::removeConflictCopies(const std::string& name, std::string* why) const {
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
