#pragma once
#include <string>

#include "engine/Component.h"

namespace qm {

// The feedback form of the rating prompt: its text ("Panel/mail_box/Label") goes to the makers'
// support mailbox through the platform's mail client. The form closes as soon as the mail is on
// its way; a mail that then fails is reported by the game loop ("not sent").
class rateUs_feedBack : public Component {
public:
    static constexpr const char* kPlaceholder = "Press here to Write";
    static constexpr const char* kSubject = "Quillmead/Android";
    static std::string FeedBack;  // the last text sent

    Node* rate_us_prompt_new = nullptr;  // the rating prompt, closed with the form

    void describe(Fields& f) override;
    void ops(Ops& o) override;
    void onEnable() override;

    void SendEmail(Node* button);
};

} // namespace qm
