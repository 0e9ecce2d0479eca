/*
 * Holds typed values in memory, sorted by key. Each write first asks skipWrite() whether to go
 * ahead, then changes the map only while the store is writable, and reports the result through
 * writeDone(). A batch works on the live map, with a full copy set aside for going back.
 */
#include "platform/fake/MemoryStore.h"

namespace qm {

bool MemoryStore::hasKey(const std::string& key) { return values_.count(key) != 0; }

ValueKind MemoryStore::kindOf(const std::string& key) {
    auto it = values_.find(key);
    if (it == values_.end()) return ValueKind::None;
    switch (it->second.index()) {
    case 0: return ValueKind::Int;
    case 1: return ValueKind::Float;
    default: return ValueKind::Text;
    }
}

// Nothing is converted between kinds: after setFloat("a", 2), getInt("a", 5) gives 5.
int MemoryStore::getInt(const std::string& key, int def) {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : def;
}

// V picks the variant's alternative, so writing a key again replaces its kind along with its
// value. A failed write leaves the old value and is still reported.
template <class V> void MemoryStore::put(const std::string& key, V value) {
    if (skipWrite()) return;
    if (writable_) values_[key] = std::move(value);
    writeDone(writable_);
}

bool MemoryStore::beginBatch() {
    before_ = values_;
    return true;
}

bool MemoryStore::commitBatch() {
    before_.clear();
    return writable_;
}

// Putting the whole copy back also restores deleted keys and former kinds.
void MemoryStore::rollbackBatch() {
    values_ = std::move(before_);
    before_.clear();
}

void MemoryStore::setInt(const std::string& key, int value) { put(key, value); }

float MemoryStore::getFloat(const std::string& key, float def) {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : def;
}

void MemoryStore::setFloat(const std::string& key, float value) { put(key, value); }

std::string MemoryStore::getText(const std::string& key, const std::string& def) {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : def;
}

void MemoryStore::setText(const std::string& key, const std::string& value) { put(key, value); }

void MemoryStore::deleteKey(const std::string& key) {
    if (skipWrite()) return;
    if (writable_) values_.erase(key);
    writeDone(writable_);
}

void MemoryStore::deleteAll() {
    if (skipWrite()) return;
    if (writable_) values_.clear();
    writeDone(writable_);
}

std::vector<std::string> MemoryStore::keys() {
    std::vector<std::string> out;
    out.reserve(values_.size());
    for (auto& [k, v] : values_) out.push_back(k);
    return out;
}

} // namespace qm
