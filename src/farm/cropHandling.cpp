// A crop field's start-up from the stored state, its countdown, the taps on its plots and the
// prompts they open. Planting, harvest and the purchases are in cropHandlingActions.cpp.
#include "farm/cropHandling.h"

#include <algorithm>
#include <cctype>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "farm/FarmPromptPlacement.h"
#include "farm/FarmSelection.h"
#include "farm/FarmTimePrompt.h"
#include "farm/Farm_UIHandling.h"
#include "farm/LockedItemPrompt.h"
#include "farm/cameraMovement.h"
#include "farm/dragableObject.h"
#include "platform/KeyValueStore.h"
#include "platform/StateHelpers.h"
#include "progression/LevelProgress.h"
#include "shell/SceneNodes.h"
#include "shell/SoundController.h"
#include "state/GameOutbound.h"
#include "state/StateKeys.h"

namespace qm {

namespace {
// Turns a field's stored numbers and texts into what its plots show, and turns taps into prompts.
// startUp reads ownership and the growing list, tags the plots, and hands over to
// cropMakingProcessHandling, which works out the seconds left and starts the one-second countdown.
// CheckTimer then counts in memory and flips tags from "notReady" to "ready". A tap reads the same
// tag to choose between the tool prompt and the time prompt, once the crop is bought. The tags and
// remainigTimeAll are the state these parts share, so startUp has to run before the others.
constexpr const char* kCountdown = "CheckTimer";
constexpr float kUnownedFruitAlpha = 0.45f;  // a fruit plot not yet bought shows, faded
} // namespace

void cropHandling::describe(Fields& f) {
    f.number("CropType", CropType);
    f.number("plantOrTree_typeNo", plantOrTree_typeNo);
    f.number("counterNo", counterNo);
    f.number("preparationTime", preparationTime);
    f.number("unitAfterCuting", unitAfterCuting);
    f.number("baseBuyMoney", baseBuyMoney);
    f.number("unlockLevel", unlockLevel);
    f.text("crop_name", crop_name);
    f.nodes("bases", bases);
    f.sprites("cropImg", cropImg);
    f.sprites("baseTile", baseTile);
    f.node("animationItem", animationItem, false);
    f.node("text_panel", text_panel, false);
    f.node("BaseTapPrompt", BaseTapPrompt, false);
    f.node("TimePrompt", TimePrompt, false);
    f.sprite("BaseTap_itemImg", BaseTap_itemImg);
    f.sprite("cutterImg", cutterImg);
    f.sprite("buyingImg", buyingImg);
    f.sprite("lockBg_img", lockBg_img);
    f.sprite("lockImg", lockImg);
    for (int k = 1; k <= kPlots; ++k) f.requirePath("./base" + std::to_string(k));
    f.requireClip("tapAgain");
}

// "CheckTimer" and "resetCounter" are also the texts handed to invokeRepeating and invoke
// (kCountdown here, kForgetTap with the actions), so a rename has to be made in both places.
void cropHandling::ops(Ops& o) {
    o.add("ClickedOnChild_checkIT", [this](Node* n) { ClickedOnChild_checkIT(n); });
    o.add("AddNewBase", [this](Node*) { AddNewBase(); });
    // The buy prompt's button calls its target's "buyBtn".
    o.add("buyBtn", [this](Node*) { itemBoughtReset(); });
    o.add("instantGrow", [this](Node*) { instantGrow(); });
    o.add("CheckTimer", [this](Node*) { CheckTimer(); });
    o.add("resetCounter", [this](Node*) { resetCounter(); });
}

// Repairs the scene settings so that later code can rely on them: CropType is 0 to 2, bases has
// exactly six entries and preparationTime is at least 1. Missing plots and pictures only log a
// warning; the helpers below cope with the gaps.
void cropHandling::awake() {
    if (CropType < veg || CropType > fruits) {
        logWarn("cropHandling " + node()->path() + ": CropType " + std::to_string(CropType) + " is no crop kind; read as Plant");
        CropType = plant;
    }
    // Only a field with no plots given looks them up by name; a partly filled list is not
    // completed.
    if (bases.empty())
        for (int k = 1; k <= kPlots; ++k) bases.push_back(node()->findChild("base" + std::to_string(k)));
    // Pads a short list with nulls and cuts a long one, so index k - 1 is valid for k from 1 to 6.
    bases.resize(kPlots, nullptr);
    for (int k = 1; k <= kPlots; ++k)
        if (!bases[size_t(k - 1)]) logWarn("cropHandling " + node()->path() + ": no plot base" + std::to_string(k));
    if (cropImg.size() < 4) logWarn("cropHandling " + node()->path() + ": cropImg needs four pictures (young, half grown, ripe, harvested)");
    if (preparationTime < 1) {
        logWarn("cropHandling " + node()->path() + ": preparationTime below a second; read as 1");
        preparationTime = 1;
    }
}

// A prompt given in the scene is kept; the camera's is only the fallback.
void cropHandling::start() {
    // The camera that holds the bubbles may wake after the fields.
    if (!BaseTapPrompt && cameraMovement::current) BaseTapPrompt = cameraMovement::current->BaseTapPrompt;
    if (!TimePrompt && cameraMovement::current) TimePrompt = cameraMovement::current->TimePrompt;
    startUp();
}

KeyValueStore* cropHandling::store() const { return engine().service<KeyValueStore>(); }

// Read from the store at each call, not kept, so a change of the flag takes effect at the next
// tick or tap. Without a store the tutorial counts as off.
bool cropHandling::tutorialActive() const {
    KeyValueStore* s = store();
    return s && getFlag(*s, keys::isTutorialActive);
}

// The clamp keeps the index within the three kinds even for a call made before awake has corrected
// CropType.
std::string cropHandling::kindWord() const { return keys::cropKinds[size_t(std::clamp(CropType, 0, 2))]; }

// A missing key counts as one plot, so a new field starts with base1. A stored 9 reads as 6 and a
// stored -1 as 0; without a store nothing is owned.
int cropHandling::plotsOwned() const {
    KeyValueStore* s = store();
    return s ? std::clamp(s->getInt(keys::cropBaseNo(kindWord(), plantOrTree_typeNo), 1), 0, kPlots) : 0;
}

// Separate from plotsOwned, which already gives 1 for a crop that has not been bought.
bool cropHandling::bought() const {
    KeyValueStore* s = store();
    return s && s->getInt(keys::cropIsBought(kindWord(), plantOrTree_typeNo)) == 1;
}

// Plot numbers start at 1, the vector at 0. The result is null both for a number out of range and
// for a plot the scene lacks, so callers have to check it.
Node* cropHandling::plot(int k) const { return k >= 1 && k <= int(bases.size()) ? bases[size_t(k - 1)] : nullptr; }

// The crop is found by position, as the plot's first child; another child placed before it in the
// scene would be taken for the crop.
Node* cropHandling::cropOf(const Node* p) const { return p ? p->child(0) : nullptr; }

// Returns a reference, so the fallback for a missing picture has to outlive the call; that is why
// the empty text is static.
const std::string& cropHandling::picture(size_t i) const {
    static const std::string none;
    return i < cropImg.size() ? cropImg[i] : none;
}

// A missing picture leaves the old one in place instead of blanking the sprite.
void cropHandling::showPicture(Node* p, size_t i) {
    Node* crop = cropOf(p);
    if (crop && crop->sprite && !picture(i).empty()) crop->sprite->id = picture(i);
}

// Reads the digits after the first "base" in the name. "base1_raw" gives 0 because what follows is
// not all digits. The number is not checked against kPlots: "base9" gives 9, so callers check the
// range.
int cropHandling::plotNumber(const Node* p) {
    if (!p) return 0;
    const std::string& name = p->name;
    size_t at = name.find("base");
    if (at == std::string::npos) return 0;
    std::string digits = name.substr(at + 4);
    // isdigit is undefined for negative values, which a plain char can hold for a non-ASCII
    // letter; hence the unsigned char.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
        return 0;
    auto v = parseInt32(digits);
    return v ? *v : 0;
}

// Reads the text between one "##" and the next; anything before the first "##" is skipped. Order
// and duplicates are kept, and whether a number is an owned plot is left to the caller.
std::vector<int> cropHandling::startedPlots(const std::string& list, std::vector<std::string>* bad) {
    std::vector<int> out;
    size_t at = 0;
    while ((at = list.find("##", at)) != std::string::npos) {
        size_t from = at + 2, to = list.find("##", from);
        std::string entry = list.substr(from, to == std::string::npos ? std::string::npos : to - from);
        auto v = parseInt32(entry);
        if (v) out.push_back(*v);
        else if (bad) bad->push_back(entry);
        // Goes on from the entry's start rather than from `to`, which is npos for the last entry.
        // In "##2##5" the first entry starts at 2, the next search finds the separator at 3, and
        // the entry "5" starts at 5.
        at = from;
    }
    return out;
}

// Removes each occurrence of k: "##2##5##2" without 2 becomes "##5". Entries that are no number
// are dropped as well, since the text is rebuilt from the parsed numbers.
std::string cropHandling::withoutPlot(const std::string& list, int k) {
    std::string out;
    std::vector<std::string> bad;
    for (int n : startedPlots(list, &bad))
        if (n != k) out += "##" + std::to_string(n);
    return out;
}

// Start-up.

void cropHandling::startUp() {
    KeyValueStore* s = store();
    if (!s) {
        logError("cropHandling " + node()->path() + ": no store; the field shows nothing of the saved state");
        return;
    }
    const bool isBought = bought();
    const int owned = plotsOwned();
    const bool fruit = CropType == fruits, plantKind = CropType == plant;
    for (int k = 1; k <= kPlots; ++k) {
        Node* p = plot(k);
        if (!p) continue;
        Node* crop = cropOf(p);
        bool mine = k <= owned;
        if (mine) {
            p->setActive(true);
            p->alpha = 1;
            if (p->collider) p->collider->enabled = true;
            // Veg and fruits show the harvested picture between crops; the plant kind shows a crop
            // only while one is growing or ripe.
            if (crop && !plantKind) {
                crop->setActive(true);
                showPicture(p, 3);
            }
            // An unbought crop still owns base1 by default, so the picture just shown is hidden
            // again.
            if (crop && !isBought) crop->setActive(false);
            // startUp runs again after a purchase; the search keeps a plot from being listed
            // twice.
            if (std::find(activeBases.begin(), activeBases.end(), p) == activeBases.end()) activeBases.push_back(p);
        } else {
            // Fruit trees stand in every plot; those not owned yet show faded and take no taps.
            p->setActive(fruit);
            p->alpha = kUnownedFruitAlpha;
            if (p->collider) p->collider->enabled = false;
            if (crop) crop->setActive(false);
        }
        if (mine && plantKind && crop) crop->setActive(false);
        // Each plot found falls back to not growing, also on a repeated call. The stored list
        // below then marks the planted ones, and a ripe plot stays in that list until it is
        // harvested, so no growth is lost here.
        p->tag = "notStarted";
    }
    // base1_raw is optional and shows until the crop is bought. base1 stays active meanwhile, with
    // only its sprite turned off (fruits keep theirs), because it is the node that carries the tag
    // and the collider.
    if (Node* raw = node()->findChild("base1_raw"); raw && plot(1)) {
        Node* first = plot(1);
        raw->setActive(!isBought);
        first->setActive(true);
        if (first->sprite) first->sprite->enabled = isBought || fruit;
    }
    if (Node* lock = node()->findChild("lock")) lock->setActive(!isBought && !isLevelOpen(readLevelDetail(*s), unlockLevel));

    // One slot for each of the six plots, owned or not, so that k - 1 is a valid index; it has to
    // be there before cropMakingProcessHandling writes to it.
    remainigTimeAll.assign(kPlots, 0);
    std::string list = s->getText(keys::cropStartedBase(kindWord(), plantOrTree_typeNo));
    if (list.find("##") != std::string::npos) {
        std::vector<std::string> bad;
        for (int k : startedPlots(list, &bad)) {
            // A number outside the owned plots is passed over in memory only; the stored list is
            // not changed here.
            if (k < 1 || k > owned || !plot(k)) {
                logWarn("cropHandling " + node()->path() + ": growing plot " + std::to_string(k) + " is not one of the " +
                        std::to_string(owned) + " owned; ignored");
                continue;
            }
            // The tag and the active crop go together: cropMakingProcessHandling and CheckTimer
            // pass over a plot that lacks either.
            plot(k)->tag = "notReady";
            if (Node* crop = cropOf(plot(k))) crop->setActive(true);
        }
        for (const auto& b : bad) logWarn("cropHandling " + node()->path() + ": growing entry \"" + b + "\" is no plot number; ignored");
    }
    cropMakingProcessHandling();
    resetBaseTile();
}

// Remaining times from the stored planting times; a plot whose time is up is ripe at once.
void cropHandling::cropMakingProcessHandling() {
    KeyValueStore* s = store();
    if (!s) return;
    // Without a clock this is 0, earlier than any real planting time, so the clamp below gives the
    // full growth time.
    int64_t now = engine().service<WallClock>() ? engine().service<WallClock>()->nowTicks() : 0;
    const int owned = plotsOwned();
    for (int k = 1; k <= owned; ++k) {
        Node* p = plot(k);
        Node* crop = cropOf(p);
        // Ripe plots are skipped, so planting another plot, which calls this again, leaves them
        // alone. Growing ones are worked out afresh from their planting times.
        if (!p || p->tag != "notReady" || !crop || !crop->activeSelf()) continue;
        std::string key = keys::cropPlotStartedTime(kindWord(), plantOrTree_typeNo, k);
        auto planted = ticksFromText(s->getText(key));
        int left = 0;
        if (!planted) {
            logWarn("cropHandling " + node()->path() + ": " + key + " holds no time; the plot counts as ripe");
        } else {
            // With a growth time of 60 and planting 45 seconds ago, 15 are left and the half grown
            // picture shows. After 200 seconds, 60 - 200 is clamped to 0 and the plot is ripe. The
            // sum stays in 64 bits until the clamp, so a very long absence cannot overflow the
            // int.
            int64_t gone = (now - *planted) / kTicksPerSecond;
            // A clock set back never makes a plot wait longer than its growth time.
            left = int(std::clamp<int64_t>(int64_t(preparationTime) - gone, 0, preparationTime));
        }
        remainigTimeAll[size_t(k - 1)] = left;
        if (left == 0) {
            p->tag = "ready";
            showPicture(p, 2);
            // Ripe while the game was closed: the tutorial's wait for the speed-up is over.
            if (tutorialActive() && isStarter()) moveTutorialOn(FarmTutorialSteps::CropMove::Finished);
        } else {
            // Integer division rounds the half down: with a growth time of 61, the half grown
            // picture starts at 30 seconds left.
            showPicture(p, left <= preparationTime / 2 ? 1 : 0);
        }
    }
    restartCountdown();
}

// Cancels first because both startUp and planting end up here, and a second repeat would count
// each second twice.
void cropHandling::restartCountdown() {
    cancelInvoke(kCountdown);
    if (plotsOwned() > 0) invokeRepeating(kCountdown, 1, 1);
}

// Counts in memory, without reading the clock or saving the time left. The planting time stays the
// saved truth, and the next startUp brings the count back in line with it.
void cropHandling::CheckTimer() {
    const int owned = plotsOwned();
    if (owned <= 0) {
        cancelInvoke(kCountdown);
        return;
    }
    for (int k = 1; k <= owned; ++k) {
        Node* p = plot(k);
        Node* crop = cropOf(p);
        if (!p || p->tag != "notReady" || !crop || !crop->activeSelf()) continue;
        // A reference, so --left writes straight into remainigTimeAll, which refreshTimePrompt and
        // instantGrow read.
        int& left = remainigTimeAll[size_t(k - 1)];
        if (left > 0) {
            --left;
            showPicture(p, left <= preparationTime / 2 ? 1 : 0);
        }
        // Tested after the decrement, so the tick that goes from 1 to 0 ripens the plot at once,
        // not a second later.
        if (left == 0) {
            p->tag = "ready";
            showPicture(p, 2);
            // The tutorial's crop that ripens by itself counts as finished at once.
            if (tutorialActive() && isStarter()) {
                // The tag is already "ready" here. With the prompt open on this plot, instantGrow
                // therefore takes its path without payment: it closes the prompt, clears the
                // selection and reports Finished itself.
                if (FarmSelection::selectedBaseParent == node() && FarmSelection::selectedBaseno == k) instantGrow();
                else moveTutorialOn(FarmTutorialSteps::CropMove::Finished);
            }
        }
    }
    refreshTimePrompt();
}

// Runs at each tick but acts only when the open prompt belongs to this field, since the selection
// is shared between fields.
void cropHandling::refreshTimePrompt() {
    if (FarmSelection::selectedBaseParent != node() || !FarmTimePrompt::isOpen(engine())) return;
    int k = FarmSelection::selectedBaseno;
    if (k < 1 || k > kPlots) return;
    bool tutorial = tutorialActive();
    FarmTimePrompt::View view{remainigTimeAll[size_t(k - 1)], preparationTime, tutorial && isStarter(), true};
    // During the tutorial the price stays what the prompt opened with.
    if (!tutorial) InstantBuyValue = FarmTimePrompt::price(view);
    FarmTimePrompt::fill(engine(), view);
}

// The plot-buying tile.
void cropHandling::resetBaseTile() {
    // With two plots owned the tile shows baseTile[1] and AddTile moves to base3; at six both are
    // hidden.
    const int n = plotsOwned();
    if (n <= 0) return;
    Node* tile = node()->findChild("baseTile");
    Node* add = node()->findChild("AddTile");
    // Without an AddTile node nothing changes here, the tile picture included.
    if (!add) return;
    bool more = n < kPlots;
    if (tile) {
        tile->setActive(more);
        if (more && size_t(n - 1) < baseTile.size() && tile->sprite) tile->sprite->id = baseTile[size_t(n - 1)];
    }
    add->setActive(more);
    if (more)
        if (Node* next = plot(n + 1)) {
            Vec2 offset = tile ? Vec2{-0.1f, 0.32f} : Vec2{-0.07f, 0.42f};
            // Only x and y follow the plot; AddTile keeps its own z. For a next plot at (2, 1) in
            // a field with a tile it lands at (1.9, 1.32).
            add->transform.pos = {next->transform.pos.x + offset.x, next->transform.pos.y + offset.y, add->transform.pos.z};
        }
    // Has to come last, as it overrides setActive(more): no plots are sold before the crop is
    // bought or while the tutorial runs.
    if (!bought() || tutorialActive()) add->setActive(false);
}

// Taps.

void cropHandling::ClickedOnChild_checkIT(Node* touchObj) {
    // Called from code too: startMakingProcess and finishedTap use it to open the prompt that fits
    // the tag they have just set.
    if (!touchObj || touchObj->name.find("base") == std::string::npos) return;
    KeyValueStore* s = store();
    if (!s) return;
    Node* crop = cropOf(touchObj);
    // Has to precede the tag test: an unbought field also has a base1 tagged "notStarted", which
    // would hand out seeds.
    if (!bought()) {
        openBuyOrLock();
        return;
    }
    if (!crop) return;
    if (touchObj->tag == "notStarted" || touchObj->tag == "ready") {
        openToolPrompt(touchObj, touchObj->tag == "ready");
    } else if (touchObj->tag == "notReady" && crop->activeSelf()) {
        openTimePrompt(touchObj);
    }
}

void cropHandling::openToolPrompt(Node* p, bool ripe) {
    if (!BaseTapPrompt) {
        logWarn("cropHandling " + node()->path() + ": no BaseTapPrompt to hand out the tools");
        return;
    }
    KeyValueStore* s = store();
    Node* item1 = scenePart(BaseTapPrompt, "item1");
    Node* item2 = scenePart(BaseTapPrompt, "item2");
    if (item1) {
        if (item1->sprite) item1->sprite->id = ripe ? cutterImg : BaseTap_itemImg;
        // toolOver pairs this flag with the plot's tag: the seed needs "notStarted", the cutter
        // "ready".
        if (auto* tool = item1->get<dragableObject>()) tool->isCutter = ripe;
        if (Node* no = item1->findChild("no")) {
            // Fields other than the plant kind need fertilizer to plant: the seed shows how much is left.
            bool needsFertilizer = node()->name.find("plant") == std::string::npos;
            no->setActive(!ripe && needsFertilizer);
            if (s) no->setText(std::to_string(s->getInt(keys::fertilizer_Quantity)));
        }
    }
    const int owned = plotsOwned();
    if (item2) {
        // Shows how many plots can still be bought: 4 when two are owned.
        if (Node* no = item2->findChild("no")) no->setText(std::to_string(kPlots - owned));
        if (auto* tool = item2->get<dragableObject>()) tool->requiredParentKey = keys::cropBaseNo(kindWord(), plantOrTree_typeNo);
        if (Node* second = item2->child(1)) second->setActive(owned < kPlots);
    }
    // The tools keep the field and plot of the last opening, so both are set anew each time before
    // the bubble shows.
    for (auto& c : BaseTapPrompt->children())
        if (auto* tool = c->get<dragableObject>()) {
            tool->requestParent = node();
            tool->selectedBase = p;
        }
    // The two bubbles exclude each other; openTimePrompt hides this one in turn.
    if (TimePrompt) TimePrompt->setActive(false);
    FarmPromptPlacement::placeOver(engine(), BaseTapPrompt, p->worldPosition());
    BaseTapPrompt->setActive(true);
    if (tutorialActive()) {
        if (item1) playNodeAnimation(engine(), item1, "tutIndication");
        // A reference to the flag of the seed or of the cutter, so each step is reported once by
        // this object. The flags are not saved.
        bool& shownBefore = ripe ? tutorialCutShown_ : tutorialSeedShown_;
        if (isStarter() && !shownBefore) {
            shownBefore = true;
            moveTutorialOn(ripe ? FarmTutorialSteps::CropMove::RipeTapped : FarmTutorialSteps::CropMove::PlotTapped);
        }
    }
}

void cropHandling::openTimePrompt(Node* p) {
    int k = plotNumber(p);
    if (k < 1 || k > kPlots) return;
    if (BaseTapPrompt) BaseTapPrompt->setActive(false);
    // The selection tells refreshTimePrompt and instantGrow which plot the prompt is about, so it
    // is set before the prompt opens.
    FarmSelection::selectBase(node(), k);
    bool free = tutorialActive() && isStarter();
    FarmTimePrompt::View view{remainigTimeAll[size_t(k - 1)], preparationTime, free, true};
    InstantBuyValue = FarmTimePrompt::price(view);
    FarmTimePrompt::open(engine(), p->worldPosition(), view);
    if (tutorialActive())
        if (Node* btn = TimePrompt ? TimePrompt->findChild("instantBtn") : nullptr) playNodeAnimation(engine(), btn, "tapAgain");
}

void cropHandling::openBuyOrLock() {
    KeyValueStore* s = store();
    Farm_UIHandling* hub = Farm_UIHandling::FUM;
    if (!s || !hub) return;
    if (isLevelOpen(readLevelDetail(*s), unlockLevel)) {
        if (isStarter()) cameraMovement::isClickableOnly = false;
        // The price shown follows the same rule as the charge in itemBoughtReset, 0 for a starter
        // crop; change the two together. The node passed here is the one whose "buyBtn" the panel
        // calls.
        hub->OpenBuyCrop_factory_panel(isStarter() ? 0 : baseBuyMoney, buyingImg, node(), crop_name);
        SoundController::play("upgradeOrPurchaseSound");
        if (tutorialActive()) outbound(engine()).farmTutorial().showCallout("Buy from here.");
        return;
    }
    // Holds the camera for the lock prompt; this class does not release it again.
    cameraMovement::isStopCameraFun = true;
    openLockedItemPrompt(*hub, lockBg_img, lockImg, unlockLevel, crop_name);
    outbound(engine()).ads().showBanners();
}

// The step is derived from the node's path, so moving or renaming the field in the scene changes
// which step it reports.
bool cropHandling::moveTutorialOn(FarmTutorialSteps::CropMove move) {
    return outbound(engine()).farmTutorial().stepDone(FarmTutorialSteps::cropStep(node()->path(), move), true);
}

} // namespace qm
