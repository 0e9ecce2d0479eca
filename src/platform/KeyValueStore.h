#pragma once
#include <functional>
#include <string>
#include <vector>

namespace qm {

enum class ValueKind { None, Int, Float, Text };

// The game's persistent key-value store. Each key holds one value of one kind; writing a key
// with another kind replaces both the value and its kind.
//
// Reading a key that is missing, or that holds another kind, yields the caller's default: an int
// read of a text key answers `def`, never a conversion. This is how the engine's prefs behave and
// keeps a tampered or stale key from turning into a surprising number.
//
// A write outside a transaction is kept on its own before the call returns. A game operation
// that writes more than one key runs inside transaction(): all its writes are kept or none.
//
// A write that fails (disk full, I/O error, read-only file) is never silent: the store turns
// writesFailing() on, the enclosing transaction keeps nothing and answers false, and the caller
// must not go on as if the operation happened.
class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;

    // Runs `body` as one operation. Reads inside it see its own pending writes. Answers true when
    // every write was kept; false when one failed, in which case none of them is (and the writes
    // after the failing one are skipped). A nested call joins the outer transaction.
    bool transaction(const std::function<void()>& body);
    bool inTransaction() const { return depth_ > 0; }
    // Runs `body`, which reads, as one read of the store: its reads see one state and pay for
    // reaching the file once instead of each. A write inside it ends the shared read first, so
    // the write is kept on its own as anywhere else.
    void readTogether(const std::function<void()>& body);
    // On after a write failed, off again once a write is kept.
    bool writesFailing() const { return failing_; }
    // Whether an operation that pays may start: true unless writes are failing and a trial write
    // still fails.
    bool canWrite();

    virtual bool hasKey(const std::string& key) = 0;
    virtual ValueKind kindOf(const std::string& key) = 0;

    virtual int getInt(const std::string& key, int def = 0) = 0;
    virtual void setInt(const std::string& key, int value) = 0;
    virtual float getFloat(const std::string& key, float def = 0) = 0;
    virtual void setFloat(const std::string& key, float value) = 0;
    virtual std::string getText(const std::string& key, const std::string& def = "") = 0;
    virtual void setText(const std::string& key, const std::string& value) = 0;

    virtual void deleteKey(const std::string& key) = 0;
    virtual void deleteAll() = 0;
    // Every key, sorted bytewise (for dumps and the save file).
    virtual std::vector<std::string> keys() = 0;

protected:
    // What an implementation does for transaction(); the defaults keep nothing back.
    virtual bool beginBatch() { return true; }
    virtual bool commitBatch() { return true; }
    virtual void rollbackBatch() {}
    // What readTogether does around its body; the defaults share nothing.
    virtual void beginReads() {}
    virtual void endReads() {}
    // A small write that changes no game key, to learn whether writes work again.
    virtual bool trialWrite() { return true; }
    // Implementations call these around every write.
    bool skipWrite() const { return depth_ > 0 && batchFailed_; }
    void writeDone(bool ok);

private:
    int depth_ = 0;
    int readDepth_ = 0;
    bool batchFailed_ = false;
    bool failing_ = false;
};

// The plain message the player sees while writes fail.
inline constexpr const char* kWritesFailingMessage = "Not enough space to save your progress";

const char* kindName(ValueKind kind);

} // namespace qm
