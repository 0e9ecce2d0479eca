#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"

namespace qm {

// The boot component on the run-wide "Engine" object: hides the host's splash, asks once for
// the privacy policy, runs the loading bar and opens the farm. It also holds the run-wide values
// other parts share (the first farm arrival, the cloud save text, the achievement list).
class dovrel_engine : public Component {
public:
    static constexpr double kSplashSeconds = 2.0;
    static constexpr const char* kTitleSoundPath = "Engine/SoundController/titleSound";

    // The boot component of this run, or null.
    static dovrel_engine* find(Engine& engine);

    // Scene fields (the start scene's panels).
    Node* loadingScreen = nullptr;
    Node* privacypolicyPrompt = nullptr;
    Node* barFill = nullptr;

    // Run-wide values.
    bool FirstTimeEnter = false;
    std::string loadedstring;
    bool dataOnServer = false;
    bool load_achievement = false;
    std::vector<std::string> achievement_str, achieve_str_name, achieve_str_inc_not, achieve_str_inc_state,
        achieve_str_inc_state_total, achieve_str_complete, achieve_des;

    void describe(Fields& f) override;
    void ops(Ops& o) override;
    void awake() override;
    void update(float dt) override;

    void privacyAccept();

private:
    Task splash();
    void showLoadingAndRunBar();
    void hideSplash();

    // The load that opened the start scene; any later load (the same scene again included)
    // frees its panels.
    unsigned long long bootLoad_ = 0;
    bool leftBootScene_ = false;
    // False, with the panels dropped, once the start scene is gone.
    bool bootSceneOpen();
};

} // namespace qm
