/*
 * Holds the tutorial's rows in one fixed table, where a row's position is its step number, and
 * answers questions about a step from that number alone. A caller asks at() for what to show,
 * bubbleTap() for how a tap moves on, and firstStepAt() or cropStep() to turn a scene path back
 * into the step that waits for that object. resume() maps a saved number to one that can be played
 * again. The rules name steps by literal numbers, so inserting or moving a row means updating
 * kCount, the step lists and ranges below, and resume().
 */
#include "farm/FarmTutorialSteps.h"

#include <algorithm>

#include "state/StateKeys.h"

namespace qm {

namespace {
using Hide = FarmTutorialStep::Hide;
constexpr const char* kEntrance = "DecorationParent/28_MainEntrance_level1";
constexpr const char* kCarrot = "plants/carrot_plant/base1";
constexpr const char* kBanana = "fruits/banana_fruit/base1";
constexpr const char* kDairy = "GamePlay/cowFactory";
constexpr const char* kTruck = "GamePlay/TruckHandling/Truck";
// Steps 32 and 34 both glide to this point, which is a bare position and not a scene object.
constexpr Vec2 kMarketView{25, 5.3f};

// Text alone: with the defaults the camera stays where it is and the tap target is left as it was.
// Steps 14 to 17 rely on this, since step 13 has already brought the camera to the carrots.
FarmTutorialStep say(const char* text) { return {text}; }
// A target of -1 keeps the tap target of an earlier step, as in step 18, which shows the carrots
// again without setting a new one.
FarmTutorialStep look(const char* text, const char* at, float raise, int target, bool black, float speed = 1) {
    FarmTutorialStep s{text};
    s.cameraAt = at;
    s.raise = raise;
    s.target = target;
    s.blackScreen = black;
    s.speed = speed;
    return s;
}
// Fills atPoint and point in place of cameraAt, so the row still glides but firstStepAt() passes
// it over.
FarmTutorialStep lookAcross(const char* text, float speed, int target) {
    FarmTutorialStep s{text};
    s.atPoint = true;
    s.point = kMarketView;
    s.speed = speed;
    s.target = target;
    return s;
}
// Works on its own copy of the row and writes both fields each time, so leaving out noHint sets it
// to false. Steps 18, 20 and 25 change only how the bubble hides; steps 2, 9 and 35 also suppress
// the hint.
FarmTutorialStep with(FarmTutorialStep s, Hide hide, bool noHint = false) {
    s.hide = hide;
    s.noHint = noHint;
    return s;
}

// Targets rise by one in row order, from 0 at step 2 to 11 at step 45. resume() repeats 10 and 11
// by hand, so renumbering them here has to be matched there. The list is built on the first call
// and then kept, which lets at() hand out references into it.
const std::vector<FarmTutorialStep>& table() {
    static const std::vector<FarmTutorialStep> steps = {
        /* 0 */ say("We are happy that you are here to help us. Allow me to show you around and introduce to you to our "
                    "farm. Follow me."),
        /* 1 */ say("First of all we need to get rid of these ruins, Let\u2019s fix up this place."),
        /* 2 */ with(look("Everyone has left the island we need to restore our farm to attract our customers. Together we "
                          "can bring the island back to life. Tap here",
                          kEntrance, 1, 0, true),
                     Hide::Sequence, true),
        /* 3 */ say("Let's set up a new entrance."),
        /* 4 */ say("Well done it's looking nice."),
        /* 5 */ look("Tornedo had flown everything we have to repair our farm fences.",
                     "DecorationParent/18_fencesBreakAble2_level1/fence", 1, 1, true),
        /* 6 */ say("Let\u2019s fix up fences."),
        /* 7 */ look("Do this to the rest of fence.", "DecorationParent/17_fencesBreakAble1_level1/fence", 1, 2, true),
        /* 8 */ look("OH! Tornedo has destroyed our storage . Produced item will be stored here. We have to repair it "
                     "first.",
                     "GamePlay/OtherBuildings/farmStore", 2, 3, true),
        /* 9 */ with(look("Now repair our Achievement house.", "GamePlay/OtherBuildings/mainBuilding", 2, 4, true),
                     Hide::Keep, true),
        /* 10 */ say("Give a title to our farm. Remember you could not change it later so choose it wisely."),
        /* 11 */ look("It looks awesome, you have chosen a fabulous name for our farm.", "DecorationParent/FarmName", 1, -1,
                      false),
        /* 12 */ say("Now let's do the farming now."),
        /* 13 */ look("Here is our Carrot plots.", kCarrot, 1, 5, true),
        /* 14 */ say("First Tap on carrot plot to make it fertile."),
        /* 15 */ say("Now, drag carrot seeds on fertile plot."),
        /* 16 */ say("To complete this quickly you need to spend a few gems but for the first time its free."),
        /* 17 */ say("Great our crop is ready to harvest, Tap on carrot plot."),
        /* 18 */ with(look("Now drag sickle on crop to harvest it.", kCarrot, 1, -1, true), Hide::AtOnce),
        /* 19 */ say("You have done a great job. let's move to our banana farm."),
        /* 20 */ with(look("First Tap on soil to make it fertile and plant a banana tree.", kBanana, 1, 6, true),
                      Hide::AtOnce),
        /* 21 */ say("Tap on the banana plant."),
        /* 22 */ say("Drag the organic compound on banana tree."),
        /* 23 */ say("As i told you before you could use gems to speed up process."),
        /* 24 */ say("Great bananas are ready to collect, Tap on banana plot."),
        /* 25 */ with(look("Drag bucket through the tree and collect banana.", kBanana, 1, -1, false), Hide::AtOnce),
        /* 26 */ say("You are really good in farming, let me introduce you to our milk dairy."),
        /* 27 */ look("We need to recover our dairy fist and buy some cows to start producing milk.", kDairy, 3, 7, true),
        /* 28 */ say("Use gems to speed up milk production."),
        /* 29 */ say("That\u2019sit! Now collect milk packet."),
        /* 30 */ say("You are doing great work."),
        /* 31 */ say("You are now so familiar to this farm you could manage it the way you want but wait Ruvave is waiting "
                     "for you on other side of river. We have a supermarket too, where we sell our produced items."),
        /* 32 */ lookAcross("let's go over there.", 1.5f, -1),
        /* 33 */ say("Market has not been operated from a long time. Let\u2019s set up counters and storage first."),
        /* 34 */ lookAcross("Tap here to recover these counters.", 1, 8),
        /* 35 */ with(look("You will refill our counters using this market storage let's fix it up.",
                           "MarketHandling/counter17", 1, 9, false),
                      Hide::Sequence, true),
        /* 36 */ say("Our market area is settled up. Let\u2019s get to Vidizar he will tell you how we deliver farm "
                     "produced items to the market."),
        /* 37 */ look("Good to see you here again. Now it\u2019s time to deliver produced item to the market. This truck "
                      "will help you to deliver item to the market. Tap on the truck",
                      kTruck, 1, 10, false, 1.5f),
        /* 38 */ say("Our truck has a limited capacity so you could only load up limited quantity of items"),
        /* 39 */ say("Tap on the farm storage items to fill up truck cartages."),
        /* 40 */ say("Tap proceed when you are done with loading."),
        /* 41 */ say("Truck takes some time to reach market."),
        /* 42 */ say("You could also instant deliver items by using gems, tap here to do it."),
        /* 43 */ say("Tap on instant."),
        /* 44 */ look("Congratulation! truck has been arrived for the first time in market after a long time, Now we are "
                      "able to serve our customer again. You are a day maker.",
                      kTruck, 1, -1, false, 1.5f),
        /* 45 */ look("Now it\u2019s time to serve customers. Tap Here To entre in market.", "MarketHandling/play", 1, 11,
                      false),
        /* 46 */ say("Select first level from here."),
        /* 47 */ say("This is our level target brief, Let\u2019s start."),
        /* 48 */ say("Let\u2019s start."),
    };
    return steps;
}

bool in(int step, std::initializer_list<int> list) { return std::find(list.begin(), list.end(), step) != list.end(); }
} // namespace

const FarmTutorialStep& FarmTutorialSteps::at(int step) {
    const auto& steps = table();
    // The clamp uses kCount rather than the table's size, so the two must agree at 49. A step of
    // -1 gives row 0 and a step of 60 gives row 48.
    return steps[size_t(std::clamp(step, 0, kCount - 1))];
}

// A step in neither list waits for something else, such as step 13, where the carrot field has to
// be bought. A new row that only talks has to be listed here, or it is reported as Waits.
FarmTutorialSteps::BubbleTap FarmTutorialSteps::bubbleTap(int step) {
    if (in(step, {0, 1, 11, 30, 33, 34})) return BubbleTap::Next;
    if (in(step, {4, 12, 19, 26, 31, 36, 38, 41, 44})) return BubbleTap::NextNoTap;
    return BubbleTap::Waits;
}

bool FarmTutorialSteps::girlSpeaks(int step) { return step >= 32 && step <= 36; }
bool FarmTutorialSteps::smiles(int step) { return in(step, {4, 17, 24, 26, 31, 37}); }
bool FarmTutorialSteps::keepsDrags(int step) { return in(step, {11, 32, 34}); }

// Later rows may show the same object, so the search order matters: the truck is shown in steps 37
// and 44 and the answer is 37. The path of a parent works too: "plants/carrot_plant" gives 13,
// because that step shows "plants/carrot_plant/base1". The added slash keeps "plants/carrot" from
// matching the same row.
int FarmTutorialSteps::firstStepAt(const std::string& path) {
    const auto& steps = table();
    for (size_t i = 0; i < steps.size(); ++i) {
        const char* at = steps[i].cameraAt;
        // Rows made by say() and lookAcross() have a null cameraAt, which must not reach the
        // std::string below.
        if (!at || path.empty()) continue;
        const std::string shown = at;
        // The step may show the object itself, a part of it, or the field's first plot.
        if (shown == path || shown.rfind(path + "/", 0) == 0) return int(i);
    }
    return -1;
}

// Counts on six rows in CropMove order, starting with the one that shows the crop. Carrots are
// shown at 13, so Planted (2) gives 15 and Harvested (5) gives 18; bananas run from 20 to 25 in
// the same way.
int FarmTutorialSteps::cropStep(const std::string& fieldPath, CropMove move) {
    const int shown = firstStepAt(fieldPath);
    // The test has to come before the addition, or an unknown field would give a step that looks
    // real: -1 plus Harvested is 4.
    return shown < 0 ? -1 : shown + int(move);
}

// Picks the step first and then the camera for it. Saved 15 goes back to 14, where the plot is
// tapped before seeds are dragged, with the camera on the carrots. Saved 16 is in no list and
// stays 16. Saved 43 becomes 42 and gets no camera path.
FarmTutorialSteps::Resume FarmTutorialSteps::resume(int saved, bool dairyBought) {
    Resume r{saved, -1};
    // These go back a single row. The two ranges below go back to the row that starts them, with
    // the target that row has in the table: 40 restarts at 37 with target 10, and 48 at 45 with
    // target 11.
    if (in(saved, {3, 15, 18, 22, 25, 43})) r.step = saved - 1;
    else if (saved >= 46 && saved <= 48) r = {45, 11};
    else if (saved >= 37 && saved <= 40) r = {37, 10};
    // The dairy is paid for before its rebuilding is over: a quit in between has nothing left to tap.
    else if (saved == 27 && dairyBought) r.step = 28;
    // Tests r.step and not saved, because the step may just have changed: saved 18 is now 17 and
    // belongs to the carrots. The rows in these ranges come from say() and have no glide of their
    // own, so nothing in them would bring the object into view.
    if (r.step >= 14 && r.step <= 17) r.cameraAt = kCarrot;
    else if (r.step >= 21 && r.step <= 24) r.cameraAt = kBanana;
    else if (r.step == 28 || r.step == 29) r.cameraAt = kDairy;
    if (r.cameraAt) r.raise = 3;
    return r;
}

// Order decides what comes first when several are due. With level 7 open and no mark set, tomatoes
// lead, then corn, then apples, and the farm customer is last. The lambda runs once, on the first
// call.
const std::vector<FarmTutorialSteps::Announcement>& FarmTutorialSteps::announcements() {
    static const std::vector<Announcement> rows = [] {
        std::vector<Announcement> v;
        // An item's mark is its counter's bought key, the same key
        // Farm_GamePlayHandle::showCounters() reads to show that counter.
        auto item = [&v](int level, int counter, const char* at, const char* text) {
            v.push_back({level, keys::counterBought(counter), counter, at, text, true});
        };
        item(3, 4, "vegetables/tomato_veg/base1", "Tomato farm is unlocked now, let's grow some tomatoes.");
        item(5, 2, "plants/corn_plant/base1", "Corn farm is unlocked now, let's grow some corns.");
        item(7, 8, "fruits/apple_fruit/base1", "Apple farm is unlocked now, let's grow some apples.");
        item(10, 11, "GamePlay/pigFactory", "Bacon Factory is unlocked now ,Start production.");
        item(13, 5, "vegetables/eggPlant_veg/base1", "Eggplant farm is unlocked now, let's grow some eggplants.");
        item(17, 3, "plants/pumpkin_plant/base1", "Pumpkin farm is unlocked now, let's grow some pumpkins.");
        item(21, 9, "fruits/orange_fruit/base1", "Orange farm is unlocked now, let's grow some oranges.");
        item(26, 12, "GamePlay/henFactory", "Egg factory is unlocked now ,Start production.");
        item(32, 6, "vegetables/lemon_veg/base1", "Lemon farm is unlocked now, let's grow some lemons.");
        item(38, 13, "GamePlay/crapFactory", "Crab Pond is unlocked now,Start packing.");
        item(43, 14, "GamePlay/startFishFactory", "Starfish Pond is unlocked now,Start packing.");
        item(50, 15, "GamePlay/fishFactory", "Salmon Pond is unlocked now,Start packing.");
        // Counter 0 means no market counter goes with this row, so its mark is a key of its own.
        v.push_back({25, keys::isShipTutorial, 0, "ShipHandling/ship_initialPos",
                     "congratulations! You ship has unlocked now ,Start trading items overseas.", true});
        // Placed last although its level is only 4, so tomatoes at level 3 go ahead of it.
        // Farm_GamePlayHandle::startForCustomer() reads the same key as tutorialShown.
        v.push_back({4, keys::isCustomerTut, 0, "GamePlay/customerFarm1",
                     "Duru Dedod is here after long time.She was over regular, let's check what she is asking for.", false});
        return v;
    }();
    return rows;
}

} // namespace qm
