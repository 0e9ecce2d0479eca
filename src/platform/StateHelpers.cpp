#include "platform/StateHelpers.h"

#include <charconv>

#include "engine/Log.h"

namespace qm {

const char* kindName(ValueKind kind) {
    switch (kind) {
    case ValueKind::None: return "none";
    case ValueKind::Int: return "int";
    case ValueKind::Float: return "float";
    case ValueKind::Text: return "text";
    }
    return "?";
}

bool getFlag(KeyValueStore& store, const std::string& key) { return store.getInt(key, 0) == 1; }

void setFlag(KeyValueStore& store, const std::string& key, bool value) { store.setInt(key, value ? 1 : 0); }

std::optional<int> parseInt32(const std::string& text) {
    if (text.empty() || text[0] == '+') return std::nullopt;
    int v = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    auto [ptr, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || ptr != last) return std::nullopt;
    return v;
}

std::string encodeIntArray(const std::vector<int>& values) {
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) out += ',';
        out += std::to_string(values[i]);
    }
    return out;
}

std::optional<std::vector<int>> decodeIntArray(const std::string& text) {
    std::vector<int> out;
    if (text.empty()) return out;
    size_t pos = 0;
    while (true) {
        size_t comma = text.find(',', pos);
        auto v = parseInt32(text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
        if (!v) return std::nullopt;
        out.push_back(*v);
        if (comma == std::string::npos) return out;
        pos = comma + 1;
    }
}

std::vector<int> getIntArray(KeyValueStore& store, const std::string& key) {
    ValueKind kind = store.kindOf(key);
    if (kind == ValueKind::None) return {};
    if (kind != ValueKind::Text) {
        logWarn("state key \"" + key + "\" holds a " + kindName(kind) + " value, not an int array; read as empty");
        return {};
    }
    std::string text = store.getText(key);
    auto values = decodeIntArray(text);
    if (!values) {
        logWarn("state key \"" + key + "\" holds a malformed int array \"" + text.substr(0, 80) +
                "\"; read as empty");
        return {};
    }
    return *values;
}

void setIntArray(KeyValueStore& store, const std::string& key, const std::vector<int>& values) {
    store.setText(key, encodeIntArray(values));
}

} // namespace qm
