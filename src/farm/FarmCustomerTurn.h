#pragma once
#include <cstdint>
#include <optional>

namespace qm {

// Whether the farm map's start sends the next farm customer, from the stored scheduler values.
struct FarmCustomerTurn {
    int inFarm = 0;                    // "CustomerInFarm_no": sent and not yet served or refused
    std::optional<int64_t> startDate;  // "customerStartDate"; none when missing
    int64_t now = 0;
    bool tutorialShown = false;        // "isCustomerTut" is 1
    int wait = 2;                      // hours drawn for this start, 2..6
    int nextStatus = 0;                // status of the customer "lastCustomer" points at

    struct Decision {
        bool send = false;       // that customer walks in
        bool renewDate = false;  // "customerStartDate" := now
    };
    Decision decide() const;
};

// The hours component of the time from `from` to `to`: whole hours modulo 24, not the total, so
// 25 hours read as 1. A clock set back reads as 0.
int hoursComponent(int64_t fromTicks, int64_t toTicks);

} // namespace qm
