#pragma once
#include "farm/FarmTutorialSteps.h"
#include "platform/KeyValueStore.h"

// A player who has seen every announcement of newly opened goods: the farm starts without one.
inline void markAnnouncementsShown(qm::KeyValueStore& store) {
    for (const auto& row : qm::FarmTutorialSteps::announcements()) store.setInt(row.markKey, 1);
}
