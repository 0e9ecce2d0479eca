#pragma once
#include "GameFixture.h"
#include "shell/ShellComponents.h"
#include "state/StateComponents.h"

// The shell's scenes: the start scene and the farm.
class ShellFixture : public GameFixture {
protected:
    // Into the farm with the farm tutorial over, so that the settings panel answers.
    void openFarm() {
        store.setText("privacyPolicy", "true");
        store.setInt("isTutorialActive", 0);
        boot();
        run(6);
        ASSERT_EQ(eng->sceneName(), "home");
    }
};
