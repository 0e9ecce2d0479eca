// The decorations' buy prompt, the statues' upgrade prompt (the same panel), the lock hint and
// the tutorial's part in them.
#include <algorithm>

#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "farm/DecorationHandling.h"
#include "farm/DecorationName.h"
#include "farm/FarmTutorialSteps.h"
#include "farm/cameraMovement.h"
#include "platform/KeyValueStore.h"
#include "progression/LevelProgress.h"
#include "shell/Prompts.h"
#include "shell/SceneNodes.h"
#include "shell/SoundController.h"
#include "state/AlStateKey.h"
#include "state/GameOutbound.h"
#include "state/StateKeys.h"

namespace qm {

namespace {
constexpr const char* kHideHint = "hideUnlockAfter";
constexpr const char* kFenceStepOn = "fenceTutorialOn";
constexpr float kHintSeconds = 1.6f;       // the hint's clip, then it hides
constexpr float kHintAbove = 70;           // reference pixels: the hint stands over the object, not on it
constexpr float kFenceCalloutSeconds = 2;  // the tutorial's praise shows before its next step
constexpr float kPromptCloseSeconds = 0.5f;
constexpr float kPictureSide = 150;        // a picture's box in the prompt, reference pixels
constexpr float kShapeWidth = 180;         // a drawn shape (fence, bridge, pond) keeps its own proportions

// A picture fills a square box; a drawn shape keeps the proportions of the object it dresses.
void showPicture(Engine& eng, Node* img, const std::string& id, const Node* look) {
    if (!img || !img->sprite) return;
    img->sprite->id = id;
    img->sprite->shape.clear();
    const nlohmann::json* def = eng.assets().sprite(id);
    const bool picture = def && def->contains("emoji");
    Vec2 worldSize = look && look->sprite ? look->sprite->size : Vec2{1, 1};
    if (picture || worldSize.x <= 0 || worldSize.y <= 0) img->sprite->size = {kPictureSide, kPictureSide};
    else img->sprite->size = {kShapeWidth, std::clamp(kShapeWidth * worldSize.y / worldSize.x, 16.f, kPictureSide)};
}

// The node whose look a decoration's prompt shows: the object, or its first part.
const Node* lookOf(const Node* deco) {
    if (!deco || deco->sprite || deco->children().empty()) return deco;
    return deco->children().front().get();
}

} // namespace

bool DecorationHandling::levelOpenOrHint(Node* over, int level) {
    KeyValueStore* s = store();
    if (!s) return false;
    if (isLevelOpen(readLevelDetail(*s), level)) return true;
    Node* hint = text_panel ? text_panel->findChild("UnlockAfter") : nullptr;
    if (!hint) {
        logWarn("DecorationHandling: no UnlockAfter hint to say this opens at level " + std::to_string(level));
    } else {
        text_panel->setActive(true);
        hint->setActive(false);
        hint->setActive(true);
        // Over the object, and whole on the screen for an object near its edge.
        Vec2 at = worldToUi(engine(), over->worldPosition());
        const float half = hint->sprite ? hint->sprite->size.x / 2 : 0;
        at.x = std::clamp(at.x, -kRefWidth / 2 + half, kRefWidth / 2 - half);
        hint->setWorldPosition({at.x, at.y + kHintAbove, hint->worldPosition().z});
        if (Node* label = hint->findChild("label")) label->setText("Unlock at level " + std::to_string(level));
        playNodeAnimation(engine(), hint, "unlockAfter");
        cancelInvoke(kHideHint);  // a tap again shows it for its whole time
        invoke(kHideHint, kHintSeconds, [hint] { hint->setActive(false); });
    }
    SoundController::play("itemLockSound");
    return false;
}

void DecorationHandling::showPrompt(const std::string& current, const std::string& next, Node* look, int price,
                                    const std::string& name, const char* buyOp) {
    Node* panel = BuyDecorate_panel;
    showPicture(engine(), scenePart(panel, "prompt/currentImg"), current, lookOf(look));
    showPicture(engine(), scenePart(panel, "prompt/finalImg"), next, lookOf(look));
    if (Node* buy = scenePart(panel, "prompt/buyBtn"); buy && buy->button) {
        buy->button->target = node()->path();
        buy->button->op = buyOp;
    }
    if (Node* amount = scenePart(panel, "prompt/buyBtn/amount")) amount->setText(price <= 0 ? "Free" : std::to_string(price));
    if (Node* label = scenePart(panel, "prompt/item_name")) label->setText(name);
    const bool tutorial = tutorialActive();
    // The tutorial's purchases cannot be put off.
    showScenePart(panel, "prompt/crossBtn", !tutorial);
    cameraMovement::isStopCameraFun = true;
    openPrompt(*this, panel);
    if (!tutorial) outbound(engine()).ads().showBanners();
}

int DecorationHandling::tableIndex(const Node* object, int last, int* level) const {
    auto name = object ? parseDecorationName(object->name) : std::nullopt;
    if (!store() || !BuyDecorate_panel || !name || name->number > last) {
        logWarn("DecorationHandling: " + (object ? object->path() : std::string("nothing")) + " has no " +
                (last == kStatues ? "statue" : "decoration") + " prompt");
        return -1;
    }
    *level = name->level;
    return name->number - 1;
}

void DecorationHandling::Open_DecoBuyPrompt(Node* object) {
    int unlock = 0;
    const int i = tableIndex(object, kDecorations, &unlock);
    if (i < 0) return;
    if (store()->getInt(keys::decorations[size_t(i)]) != 0) {
        logInfo("DecorationHandling: " + object->path() + " is bought already");
        return;
    }
    Node* tapped = clickedItem && clickedItem->parent() == object ? clickedItem : object;
    if (!levelOpenOrHint(tapped, unlock)) return;
    decoNo = i;
    offer_ = Offer::Decoration;
    offerIndex_ = i;
    // The tapped part takes no second tap while its prompt is open; closing unbought frees it.
    if (tapped != object && tapped->collider) tapped->collider->enabled = false;
    const auto pick = [i](const std::vector<std::string>& looks) { return size_t(i) < looks.size() ? looks[size_t(i)] : std::string(); };
    showPrompt(pick(decoImgsRaw), pick(decoImgsFinal), object, AlStateKey::deco_BuyValue[size_t(i)],
               AlStateKey::deco_itemsNameKey[size_t(i)], "buyClickedItem");
    if (!tutorialActive()) return;
    auto& tutorial = outbound(engine()).farmTutorial();
    // Only the step that asks for this prompt moves on; a prompt opened again shows the step again.
    const bool asked = (i == kMainEntrance || i == kFence) && tutorial.stepDone(FarmTutorialSteps::firstStepAt(object->path()), false);
    if (!asked) tutorial.resetTutorial(false, false);
}

void DecorationHandling::Open_DecoBuyPrompt_statue(Node* object) {
    int unlock = 0;
    const int i = tableIndex(object, kStatues, &unlock);
    if (i < 0) return;
    const int level = store()->getInt(keys::statues[size_t(i)]);
    if (level < 0 || level >= kStatueTop) {
        logInfo("DecorationHandling: " + object->path() + " is at its last level (" + std::to_string(level) + ")");
        return;
    }
    if (!levelOpenOrHint(object, unlock)) return;
    decoNo = i;
    offer_ = Offer::Statue;
    offerIndex_ = i;
    offerLevel_ = level;
    showPrompt(statueLook(i, level), statueLook(i, level + 1), object,
               AlStateKey::statueUpgradeValue[size_t(i)][size_t(level)], AlStateKey::deco_statueNameKey[size_t(i)],
               "buy_StatueItem");
    if (tutorialActive()) outbound(engine()).farmTutorial().resetTutorial(false, false);
}

void DecorationHandling::close_DecoPanel() {
    if (!BuyDecorate_panel || !BuyDecorate_panel->activeSelf() || BuyDecorate_panel->ignoresClicks) return;
    closePrompt(*this, BuyDecorate_panel, kPromptCloseSeconds, [this] { reset(); });
    outbound(engine()).ads().hideBanners();
}

void DecorationHandling::reset() {
    if (BuyDecorate_panel) BuyDecorate_panel->setActive(false);
    const Offer was = offer_;
    const int i = offerIndex_;
    offer_ = Offer::None;
    decoNo = 0;
    KeyValueStore* s = store();
    const bool bought = was == Offer::Decoration && s && s->getInt(keys::decorations[size_t(i)]) == 1;
    if (was == Offer::Decoration && !bought) setColliders(i, true);
    clickedItem = nullptr;
    if (!tutorialActive()) {
        cameraMovement::isStopCameraFun = false;
        return;
    }
    if (bought) afterTutorialPurchase(i);
}

void DecorationHandling::afterTutorialPurchase(int i) {
    auto& tutorial = outbound(engine()).farmTutorial();
    if (i == kMainEntrance && !onces) {
        onces = true;
        tutorial.resetTutorial(true, true);
    } else if (i == kFenceSet || i == kFence) {
        tutorial.resetTutorial(false, false);
        tutorial.showCallout("Wow! these are looking nice");
        invoke(kFenceStepOn, kFenceCalloutSeconds, [this] { outbound(engine()).farmTutorial().resetTutorial(false, true); });
    }
}

} // namespace qm
