/*
 * Saves each mail as a file, working entirely inside send() on the caller's thread, and holds the
 * outcome until takeFinished(). The text goes to a .part file, is flushed to disk and only then
 * gets its .eml name, so a program picking up .eml files does not meet half a mail.
 */
#include "platform/desktop/OutboxMail.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>

#include "engine/Log.h"
#include "platform/desktop/MailText.h"

namespace qm {

std::string newMessageId() {
    // Two random draws, then the time in seconds. The angle brackets are left out because
    // formatMail() adds them.
    std::random_device rd;
    char id[64];
    std::snprintf(id, sizeof id, "%08x%08x.%lld@quillmead", rd(), rd(), static_cast<long long>(std::time(nullptr)));
    return id;
}

OutboxMail::OutboxMail(std::string folder, std::string address) : folder_(std::move(folder)), address_(std::move(address)) {}

void OutboxMail::send(const Mail& mail) {
    const std::time_t now = std::time(nullptr);
    const std::string text = formatMail(address_, address_, mail.subject, mail.body, now, newMessageId());
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, ec);  // the players' words are theirs
    char stamp[32];
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    // The process id and the counter keep names apart within one second: the first two mails of
    // process 812 end in -812-1.eml and -812-2.eml.
    const std::string name = folder_ + "/" + stamp + "-" + std::to_string(getpid()) + "-" + std::to_string(++written_) + ".eml";
    const std::string temp = name + ".part";
    auto fail = [&](const std::string& what) {
        done_.push_back({false, what + " " + name + ": " + std::strerror(errno)});
        ::unlink(temp.c_str());
    };
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return fail("cannot write");
    size_t off = 0;
    while (off < text.size()) {
        // write() may take fewer bytes than asked, so the loop goes on from off; a call
        // interrupted by a signal is repeated.
        ssize_t n = ::write(fd, text.data() + off, text.size() - off);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return fail("cannot write");
        }
        off += size_t(n);
    }
    // Flushed before the rename, or a crash could leave the final name on an incomplete file.
    if (::fsync(fd) != 0) {
        ::close(fd);
        return fail("cannot save");
    }
    ::close(fd);
    if (::rename(temp.c_str(), name.c_str()) != 0) return fail("cannot save");
    logInfo("feedback mail kept in " + name + " (no mail server is set)");
    done_.push_back({true, ""});
}

std::vector<MailOutcome> OutboxMail::takeFinished() {
    std::vector<MailOutcome> out;
    out.swap(done_);
    return out;
}

} // namespace qm
