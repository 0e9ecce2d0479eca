#pragma once
#include <string>
#include <vector>

namespace qm {

// A mail to the makers' support mailbox; the client knows the address (sender and recipient).
struct Mail {
    std::string subject;
    std::string body;
};

// How a mail ended: sent (or kept for sending), or not, with the reason for the log.
struct MailOutcome {
    bool sent = false;
    std::string error;
};

// Sends mail without holding up the game: send() returns at once and the outcome comes back
// later through takeFinished(), which the game loop asks every tick.
class MailClient {
public:
    virtual ~MailClient() = default;
    virtual void send(const Mail& mail) = 0;
    virtual std::vector<MailOutcome> takeFinished() = 0;
};

} // namespace qm
