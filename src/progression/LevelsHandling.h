#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "state/StateKeys.h"

namespace qm {

class KeyValueStore;

// The level screen on the farm's "UI Root": a book of 12 pages of level buttons, the target
// prompt of the chosen level with what the market store lacks for it, and the go button that
// runs the loading bar into the market.
//
// Scene shape: pages named panel1 ... panel12 sit alone in one container below
// LevelScreen_panel; each holds its level buttons (named "1" ... "70", children "batch" and
// "level_no") followed by one child that is not a button. A page's animator maps the states
// "turnNext" and "turnBack" to its page-turn clips; the page buttons' and target icons' animator
// maps "press".
class LevelsHandling : public Component {
public:
    static constexpr int kPageCount = 12;
    static constexpr double kPanelDelay = 0.12;
    static constexpr Color kOpenColour{0.094f, 0.77f, 1.0f, 1.f};
    static constexpr Color kLockedColour{0.6f, 0.6f, 0.6f, 1.f};
    static constexpr Color kLockedEffect{0.1f, 0.1f, 0.1f, 1.f};

    // Level progress, one copy for the whole game; rebuilt from the store whenever the farm opens.
    static std::vector<int> levelDetail;
    static std::vector<int> levelBatch;
    static int maxOpenLevel;  // the ship and the farm info panel read it
    // The level chosen here. It outlives the farm scene: the market level plays it and its next
    // button raises it by one.
    static int selectedLevel;
    // The market's next button sets this before it returns to the farm, so that the farm opens
    // the level screen at once; the level screen clears it when it does so.
    static bool openOnArrival;
    // For a fresh run (and a relaunch in the same process): no progress read yet, the level
    // given on the command line (0 for none), nothing pending. Called by resetRunStatics.
    static void beginRun(int level);

    // Scene fields.
    Node* LevelScreen_panel = nullptr;
    Node* target_panel = nullptr;
    Node* customerLabel = nullptr;
    Node* coinLabel = nullptr;
    Node* timeLabel = nullptr;
    Node* loadingScreen_panel = nullptr;
    Node* nextBtn = nullptr;
    Node* backBtn = nullptr;
    Node* barFill = nullptr;                // the farm's loading bar
    std::vector<std::string> countersItem;  // item pictures, item N at index N - 1

    // Built at creation and by the screen.
    std::vector<Node*> AllLevels;  // level N at index N - 1
    std::vector<Node*> AllPanels;  // page k at index k - 1 (null where the scene lacks it)
    int currentPanelNo = 0;        // 0 until a page is chosen
    std::vector<int> sortageItem;
    int totalLevelCustomer = 0;
    int levelTarget = 0;
    int levelTime = 0;
    std::vector<int> countersItemRequestNo = std::vector<int>(kItemCount, 0);
    int levelTargetType = 0;

    void describe(Fields& f) override;
    void ops(Ops& o) override;
    void awake() override;
    void onEnable() override;
    void start() override;

    void openLevelScreen();
    void panel_Active();
    void levelBtn_click(Node* button);
    void dataEntry(int levelNo);
    void checkForLevelCondition();
    void noti_btn();
    void goBtn();
    void loadGamePlay();
    void levelNextBtn(Node* button);
    void levelbackBtn(Node* button);
    void targetBtn(Node* button);

    // The scene the go button leads to.
    static const char* sceneAfterGo(bool marketTutorialPending);

    Node* page(int k) const;
    // Stacking of the pages while they turn: a page of higher depth draws over one of lower.
    int pageDepth(int k) const;

private:
    Task falsePanel2(int oldPage, int newPage);
    Task falsePanel(int newPage, int oldPage);
    Task checkSceneLeft(std::string scene);
    KeyValueStore* store() const;
    bool farmTutorialRuns() const;
    void collectPages();
    void styleLevelButtons();
    void showPage(int k);
    void resetPage(int k);
    void setPageDepth(int k, int depth);
    void setPageButtonsInteractable(bool on);
    void placeTargetLabels();

    std::array<int, kPageCount> pageDepth_{};
    std::array<Vec3, kPageCount> pageHome_{};
};

} // namespace qm
