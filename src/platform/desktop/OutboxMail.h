#pragma once
#include <string>
#include <vector>

#include "platform/MailClient.h"

namespace qm {

// Mail kept as .eml files in a folder (the data folder's outbox) when no mail server is set, to be
// sent by hand or by another program. Each file is written whole or not at all, readable only by
// the player.
class OutboxMail : public MailClient {
public:
    OutboxMail(std::string folder, std::string address);
    void send(const Mail& mail) override;
    std::vector<MailOutcome> takeFinished() override;

private:
    std::string folder_, address_;
    int written_ = 0;
    std::vector<MailOutcome> done_;
};

// A Message-ID's left part: random enough that two mails never share one.
std::string newMessageId();

} // namespace qm
