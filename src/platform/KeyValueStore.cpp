/*
 * Makes a group of writes all or nothing and tracks whether writing works. transaction() wraps its
 * body in the implementation's batch hooks, while writeDone() collects each write's result and
 * marks the batch when one fails.
 */
#include "platform/KeyValueStore.h"

#include "engine/Log.h"

namespace qm {

bool KeyValueStore::transaction(const std::function<void()>& body) {
    if (depth_ > 0) {
        // Joins the outer operation; its commit decides.
        body();
        return !batchFailed_;
    }
    if (!beginBatch()) {
        writeDone(false);
        return false;
    }
    depth_ = 1;
    batchFailed_ = false;
    try {
        body();
    } catch (...) {
        depth_ = 0;
        rollbackBatch();
        throw;
    }
    depth_ = 0;
    bool ok = !batchFailed_ && commitBatch();
    if (!ok) {
        rollbackBatch();
        logError("an operation could not be saved; none of its changes were kept");
    }
    batchFailed_ = false;
    // depth_ is 0 by now, so a kept batch can clear failing_.
    writeDone(ok);
    return ok;
}

void KeyValueStore::readTogether(const std::function<void()>& body) {
    // Inside an operation or another shared read the reads are already together.
    if (depth_ > 0 || readDepth_ > 0) {
        body();
        return;
    }
    readDepth_ = 1;
    beginReads();
    try {
        body();
    } catch (...) {
        readDepth_ = 0;
        endReads();
        throw;
    }
    readDepth_ = 0;
    endReads();
}

// A success inside a transaction does not clear failing_, since the commit may still fail.
void KeyValueStore::writeDone(bool ok) {
    if (!ok) {
        if (depth_ > 0) batchFailed_ = true;
        if (!failing_) logError(std::string("state writes fail: ") + kWritesFailingMessage);
        failing_ = true;
    } else if (depth_ == 0 && failing_) {
        logInfo("state writes work again");
        failing_ = false;
    }
}

bool KeyValueStore::canWrite() {
    if (!failing_) return true;
    // Inside a transaction no trial is made; the last known state answers.
    if (depth_ == 0) writeDone(trialWrite());
    return !failing_;
}

} // namespace qm
