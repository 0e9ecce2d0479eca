#pragma once
#include <vector>

#include "engine/Component.h"

namespace qm {

// The farm's hub. For now it holds the settings panel: opening it, its music, effects and
// vibration switches, and the farm's common close button.
class Farm_UIHandling : public Component {
public:
    static Farm_UIHandling* FUM;
    // The farm is entered from the counter store's back button: its start shows the loading panel.
    static bool isfromStore;

    Node* setting_panel = nullptr;
    Node* crossedPrompt = nullptr;  // the prompt closed last by its close button
    // The farm tutorial's tap targets: entry k is the one object a world tap may reach while
    // "clickedObjectNo" is k.
    std::vector<Node*> Tutorial_ObjectOrder;

    void describe(Fields& f) override;
    void ops(Ops& o) override;
    void awake() override;
    void onDestroy() override;

    void SettingPrompt();
    void soundBtnsHandling(Node* button);
    // The close button "prompt/crossBtn" of a farm prompt: closes the prompt it sits in.
    void cross_Prompt(Node* button);
};

} // namespace qm
