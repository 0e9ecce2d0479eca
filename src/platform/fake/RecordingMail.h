#pragma once
#include <vector>

#include "platform/MailClient.h"
#include "platform/StorePage.h"

namespace qm {

// Keeps every mail it is given; each ends as `nextSent` says when the test calls finish().
class RecordingMail : public MailClient {
public:
    std::vector<Mail> mails;
    bool nextSent = true;

    void send(const Mail& mail) override;
    std::vector<MailOutcome> takeFinished() override;
    void finish();  // every mail sent so far ends now

private:
    size_t finished_ = 0;
    std::vector<MailOutcome> outcomes_;
};

class RecordingStorePage : public StorePage {
public:
    int opened = 0;
    void open() override { ++opened; }
};

} // namespace qm
