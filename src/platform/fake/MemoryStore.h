#pragma once
#include <map>
#include <string>
#include <variant>

#include "platform/KeyValueStore.h"

namespace qm {

// The store for tests: a sorted map, same kind rules as the SQLite store. A transaction keeps a
// copy to go back to; setWritable(false) makes every write fail, as a full disk would.
class MemoryStore : public KeyValueStore {
public:
    void setWritable(bool writable) { writable_ = writable; }

    bool hasKey(const std::string& key) override;
    ValueKind kindOf(const std::string& key) override;
    int getInt(const std::string& key, int def = 0) override;
    void setInt(const std::string& key, int value) override;
    float getFloat(const std::string& key, float def = 0) override;
    void setFloat(const std::string& key, float value) override;
    std::string getText(const std::string& key, const std::string& def = "") override;
    void setText(const std::string& key, const std::string& value) override;
    void deleteKey(const std::string& key) override;
    void deleteAll() override;
    std::vector<std::string> keys() override;

protected:
    bool beginBatch() override;
    bool commitBatch() override;
    void rollbackBatch() override;
    bool trialWrite() override { return writable_; }

private:
    template <class V> void put(const std::string& key, V value);

    // Index order matches ValueKind: 0 Int, 1 Float, 2 Text.
    using Value = std::variant<int, float, std::string>;
    std::map<std::string, Value> values_;
    std::map<std::string, Value> before_;
    bool writable_ = true;
};

} // namespace qm
