#pragma once

namespace qm {

// The game's page in the platform's app store, where a happy player leaves a rating.
class StorePage {
public:
    virtual ~StorePage() = default;
    virtual void open() = 0;
};

} // namespace qm
