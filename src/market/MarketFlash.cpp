/*
 * Shows a node for a set time and then hides it, counting down in left_.
 */
#include "market/MarketFlash.h"

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "shell/SceneNodes.h"

namespace qm {

void MarketFlash::describe(Fields& f) {
    f.number("seconds", seconds);
    f.text("animation", animation);
}

// Covers a node switched on without flash(): it gets the full time, while a countdown already set
// is kept.
void MarketFlash::onEnable() {
    if (left_ <= 0) left_ = seconds;
}

void MarketFlash::update(float) {
    // Real time: a message stays readable while the game is paused.
    left_ -= float(Engine::kTick);
    if (left_ <= 0) node()->setActive(false);
}

void MarketFlash::flash(Vec3 pos, const std::string& text) {
    node()->setWorldPosition(pos);
    if (!text.empty()) {
        if (Node* t = node()->findChild("text")) t->setText(text);
        else node()->setText(text);
    }
    left_ = seconds;
    node()->setActive(true);
    if (!animation.empty()) playNodeAnimation(engine(), node(), animation);
}

void flashNode(Node* node, Vec3 pos, const std::string& text) {
    if (!node) return;
    if (auto* f = node->get<MarketFlash>()) {
        f->flash(pos, text);
        return;
    }
    // Without the component nothing counts down, so the node has to be hidden by someone else.
    warnOnce(node->path() + " has no MarketFlash; it is shown and stays");
    node->setWorldPosition(pos);
    if (!text.empty()) {
        if (Node* t = node->findChild("text")) t->setText(text);
        else node->setText(text);
    }
    node->setActive(true);
}

} // namespace qm
