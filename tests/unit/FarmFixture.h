#pragma once
#include "GameFixture.h"
#include "farm/Farm_UIHandling.h"

// The game's own farm scene, entered directly by a player past the farm tutorial.
class FarmFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        store.setInt("isTutorialActive", 0);
    }
    void enter() {
        bootInto("home");
        run(0.1);
        ASSERT_NE(qm::Farm_UIHandling::FUM, nullptr);
    }
};
