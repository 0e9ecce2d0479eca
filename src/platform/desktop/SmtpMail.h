#pragma once
#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/MailClient.h"
#include "platform/desktop/DesktopSettings.h"

namespace qm {

// Mail sent through an SMTP server with the account's login, over TLS (STARTTLS required, or TLS
// from the start); a plain connection only to a server on this machine. Each mail is tried once,
// on a worker thread, within the configured time-out, so the game loop never waits for it.
// Closing the game gives the mails on their way one more time-out to go, then cuts them.
class SmtpMail : public MailClient {
public:
    SmtpMail(MailSettings settings, std::string password);
    ~SmtpMail() override;
    SmtpMail(const SmtpMail&) = delete;
    SmtpMail& operator=(const SmtpMail&) = delete;

    void send(const Mail& mail) override;
    std::vector<MailOutcome> takeFinished() override;

private:
    void work();
    MailOutcome deliver(const std::string& message);
    bool pastClosingTime() const;

    const MailSettings settings_;
    const std::string password_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::string> queue_;
    std::vector<MailOutcome> done_;
    std::atomic<bool> closing_{false};
    std::atomic<int64_t> closingDeadline_{0};  // steady-clock nanoseconds
    std::thread worker_;
};

} // namespace qm
