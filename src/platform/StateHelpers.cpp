/*
 * Keeps flags and int arrays in a key-value store and checks raw text for well-formed UTF-8 and
 * 32-bit integers. An array is encoded to comma-separated decimals before it is stored; reading
 * checks the kind first, then fetches and decodes the text, each element going through the same
 * strict integer parser. One bad element rejects the whole array.
 */
#include "platform/StateHelpers.h"

#include <charconv>
#include <cstdint>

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

bool validUtf8(const std::string& text) {
    size_t i = 0, n = text.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte give the number of bytes to follow: 0xC3 >> 5 is 6, so
        // one follows. A lone continuation byte such as 0x80 fits no case and gives -1.
        int more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (more < 0 || i + size_t(more) >= n + (more ? 0 : 1)) return false;
        uint32_t cp = more == 0 ? c : more == 1 ? (c & 0x1f) : more == 2 ? (c & 0x0f) : (c & 0x07);
        for (int k = 1; k <= more; ++k) {
            unsigned char d = static_cast<unsigned char>(text[i + size_t(k)]);
            if ((d >> 6) != 2) return false;
            cp = (cp << 6) | (d & 0x3f);
        }
        // The smallest code point that needs each length. The bytes C0 80 decode to 0, which is
        // below 0x80, so this overlong form is refused.
        static const uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[more] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        i += size_t(more) + 1;
    }
    return true;
}

std::optional<int> parseInt32(const std::string& text) {
    if (text.empty() || text[0] == '+') return std::nullopt;
    int v = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    auto [ptr, ec] = std::from_chars(first, last, v);
    // from_chars stops at the first character it cannot use, so "12x" leaves ptr short of last; a
    // number outside int sets ec.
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
        // After a trailing comma, as in "1,", pos equals the text's size; substr then gives an
        // empty piece, which the parser refuses.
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
