#pragma once
// A game for a bench: on a throwaway data folder (the player's settings never apply), opened
// straight into a scene on the benches' fixed morning, with the clock it runs on.
#include <cstdint>
#include <memory>
#include <string>

#include "app/BalanceReport.h"
#include "app/DesktopPlatform.h"

struct BenchGame {
    qm::ManualClock clock{qm::ticksFromCivil({2026, 3, 1, 9, 0, 0})};
    std::unique_ptr<qm::Game> game;  // null, with the reason in why, when it did not start

    BenchGame(const std::string& dataDir, const std::string& scene, int level, uint64_t seed, std::string* why) {
        qm::GameOptions opt = qm::throwawayRunOptions(dataDir);
        opt.seed = seed;
        opt.scene = scene;
        opt.level = level;
        game = qm::startDesktopGame(opt, clock, why);
    }
    BenchGame(const BenchGame&) = delete;  // the game keeps the clock's address
    BenchGame& operator=(const BenchGame&) = delete;
};
