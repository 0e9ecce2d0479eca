/*
 * Stores sent mails and, on finish(), gives each one still open an outcome, which takeFinished()
 * hands out once.
 */
#include "platform/fake/RecordingMail.h"

namespace qm {

void RecordingMail::send(const Mail& mail) { mails.push_back(mail); }

void RecordingMail::finish() {
    // finished_ persists between calls, so earlier mails get no second outcome.
    for (; finished_ < mails.size(); ++finished_)
        outcomes_.push_back(nextSent ? MailOutcome{true, ""} : MailOutcome{false, "refused by the test"});
}

std::vector<MailOutcome> RecordingMail::takeFinished() {
    std::vector<MailOutcome> out;
    out.swap(outcomes_);
    return out;
}

} // namespace qm
