#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "farm/FarmToolTarget.h"
#include "farm/FarmTutorialSteps.h"

namespace qm {

class KeyValueStore;

// A crop field of up to six plots ("base1".."base6"). A plot is planted by dragging the seed on
// it, grows on the wall clock (only its planting time is stored, so it grows while the game is
// closed), is finished at once for gems, and is harvested into the farm store by dragging the
// cutter on it. The crop is bought once, further plots for coins by two taps on "AddTile".
// Plot states are the plots' tags: "notStarted", "notReady" (growing), "ready".
class cropHandling : public Component, public FarmToolTarget {
public:
    enum cropType { veg = 0, plant = 1, fruits = 2 };
    static constexpr int kPlots = 6;
    static constexpr float kSecondTapWithin = 1.3f;  // seconds for the second tap on "AddTile"

    // Scene settings.
    int CropType = plant;
    int plantOrTree_typeNo = 1;  // 1..3 within the kind
    int counterNo = 1;           // the item a harvest yields
    int preparationTime = 60;    // growth time, seconds
    int unitAfterCuting = 3;     // units per harvest
    int baseBuyMoney = 0;        // coins for the crop, and for each further plot
    int unlockLevel = 1;         // 1: a starter crop of the tutorial
    std::string crop_name;
    std::vector<Node*> bases;             // the plots in order; base1..base6 below the field when not given
    std::vector<std::string> cropImg;     // young, half grown, ripe, harvested
    std::vector<std::string> baseTile;    // the tile picture by plots owned (may be empty)
    Node* animationItem = nullptr;        // the harvest's fly-up, one child per plot
    Node* text_panel = nullptr;           // holds the "tapAgain" hint
    Node* BaseTapPrompt = nullptr;
    Node* TimePrompt = nullptr;
    std::string BaseTap_itemImg = "seedling", cutterImg = "cutter", buyingImg, lockBg_img, lockImg = "lock";

    // In memory.
    std::vector<int> remainigTimeAll;  // seconds left, by plot - 1
    std::vector<Node*> activeBases;    // the owned plots in order
    int InstantBuyValue = 0;           // gems to finish the selected plot
    int clickCount = 0;                // taps on "AddTile" waiting for the second

    // The keys of this field.
    std::string kindWord() const;
    std::string prefix() const { return kindWord() + std::to_string(plantOrTree_typeNo); }
    bool isStarter() const { return unlockLevel == 1; }
    int plotsOwned() const;
    bool bought() const;

    // Rebuilds the field from the stored state (the scene start and the return to the foreground).
    void startUp();
    void ClickedOnChild_checkIT(Node* touchObj);
    void AddNewBase();
    void itemBoughtReset();
    void startMakingProcess(Node* selectedObj);
    // False when the farm store has no room: the store prompt opens and the plot stays ripe.
    bool cuttingProcess(Node* selectedObj);
    void instantGrow();
    void CheckTimer();
    void resetCounter();
    bool toolOver(dragableObject& tool, Node* over) override;

    void describe(Fields& f) override;
    void ops(Ops& o) override;
    void awake() override;
    void start() override;

    // The plot numbers of a stored growing list ("##2##5"); `bad` gets the entries that are no number.
    static std::vector<int> startedPlots(const std::string& list, std::vector<std::string>* bad = nullptr);
    static std::string withoutPlot(const std::string& list, int plot);
    static int plotNumber(const Node* plot);  // "base3" -> 3, 0 when not a plot

private:
    KeyValueStore* store() const;
    bool tutorialActive() const;
    Node* plot(int k) const;  // 1..6
    Node* cropOf(const Node* plot) const;
    const std::string& picture(size_t i) const;
    void showPicture(Node* plot, size_t i);
    void cropMakingProcessHandling();
    void restartCountdown();
    void resetBaseTile();
    void openToolPrompt(Node* plot, bool ripe);
    void openTimePrompt(Node* plot);
    void openBuyOrLock();
    void refreshTimePrompt();
    void flyUp(Node* plot, int k);
    // The tutorial moves on when it waits for this move on this field.
    bool moveTutorialOn(FarmTutorialSteps::CropMove move);
    void finishedTap(Node* plot, bool tutorialStarter);

    bool tutorialSeedShown_ = false, tutorialCutShown_ = false;
};

} // namespace qm
