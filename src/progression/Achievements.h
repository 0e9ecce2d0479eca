#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "platform/GameServices.h"
#include "progression/AchievementFamilies.h"

namespace qm {

class dovrel_engine;

// The farm's achievements: writes the families' defaults, reports the counts when the farm
// opens, and shows the achievement prompt: one row per family at the tier the family is on,
// its stars, its progress from the game services and, once complete, the claim that pays the
// tier's coins and gems and moves the family to its next tier.
class Achievements : public Component {
public:
    static Achievements* achievement;  // the farm's, while it is open
    static constexpr double kButtonRestSeconds = 1.5;
    static constexpr float kRowSpacing = 100;

    Node* achievementPrompt = nullptr;  // the panel shown and hidden
    Node* getParent = nullptr;          // the rows' parent
    std::string achievement_array_p = "achievementRow";  // the row template
    bool is_login = false;

    void describe(Fields& f) override;
    void ops(Ops& o) override;
    void awake() override;
    void start() override;
    void update(float dt) override;
    void onDestroy() override;

    void achievement_fn_new(Node* button);
    void loadAchivements();
    void openAchievePrompt();
    void achievementClaimBtn(Node* button);
    void closeAchievementPrompt();
    void achievement_ShowOnGP();

    // The prompt's row of family k (1..10), or null.
    Node* row(int family) const;

private:
    GameServices* services() const;
    // The boot object's cache of the services' list (replaced whole by each load).
    void keepInBoot(const std::vector<AchievementState>& list);
    std::vector<AchievementState> fromBoot() const;
    void fillRow(int roundno, const AchievementState& a, Node* row);
    void redrawRow(int family);
    void trueCollider();

    std::array<Node*, achievements::kFamilies> generateChild{};
    int chileGenerated_count = 0;
    Node* achieveBt_ = nullptr;  // the button that opened the prompt, inert for a moment
    // Answers that arrive after the farm has closed find the token expired.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace qm
