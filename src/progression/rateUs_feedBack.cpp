/*
 * Checks the typed feedback, hands it to the mail client and closes the form. Enabling the form
 * empties the static FeedBack and resets the field, so no earlier text carries over. SendEmail
 * then reads the label afresh and either shows a hint and leaves the form open, or sends and
 * closes.
 */
#include "progression/rateUs_feedBack.h"

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "platform/MailClient.h"
#include "progression/RateUsPrompt.h"
#include "shell/SceneNodes.h"
#include "shell/TextField.h"
#include "state/GameOutbound.h"

namespace qm {

std::string rateUs_feedBack::FeedBack;

namespace {
constexpr const char* kTextPath = "prompt/Panel/mail_box/Label";
constexpr const char* kFieldPath = "prompt/Panel/mail_box";
} // namespace

void rateUs_feedBack::describe(Fields& f) {
    f.node("rate_us_prompt_new", rate_us_prompt_new, false);
    f.requirePath(std::string("./") + kTextPath);
}

void rateUs_feedBack::ops(Ops& o) {
    o.add("SendEmail", [this](Node* b) { SendEmail(b); });
}

void rateUs_feedBack::onEnable() {
    FeedBack.clear();
    if (Node* field = node()->find(kFieldPath))
        if (auto* text = field->get<TextField>()) text->reset();
    if (Node* hint = scenePart(node(), "prompt/sendBtn/feedBackText")) hint->setActive(false);
}

void rateUs_feedBack::SendEmail(Node* button) {
    Node* label = scenePart(node(), kTextPath);
    FeedBack = label ? label->text() : std::string();
    // A label still holding the placeholder counts as empty, so the prompt's own wording is never
    // mailed as feedback.
    if (FeedBack.empty() || FeedBack == kPlaceholder) {
        if (Node* hint = button ? button->findChild("feedBackText") : nullptr) {
            hint->setActive(true);
            playNodeAnimation(engine(), hint, "scale2");
        }
        return;
    }
    if (MailClient* mail = engine().service<MailClient>()) mail->send({kSubject, FeedBack});
    else logWarn("rateUs_feedBack: no mail client; the feedback is dropped");
    RateUsPrompt* prompt = rate_us_prompt_new ? rate_us_prompt_new->get<RateUsPrompt>() : nullptr;
    if (prompt) {
        prompt->closeAfterFeedback();
    } else {
        // With no RateUsPrompt to close both, the form and the linked node, if there is one, are
        // hidden here.
        node()->setActive(false);
        if (rate_us_prompt_new) rate_us_prompt_new->setActive(false);
    }
    outbound(engine()).ads().hideBanners();
}

} // namespace qm
