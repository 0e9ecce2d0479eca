#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/KeyValueStore.h"

namespace qm {

// A flag is the int 1 (true) or 0 (false); only exactly 1 reads true, so 2, a text or a
// missing key are all false.
bool getFlag(KeyValueStore& store, const std::string& key);
void setFlag(KeyValueStore& store, const std::string& key, bool value);

// An int array is stored whole as one text value: the elements in decimal, separated by single
// commas, no spaces ("1,0,0"; "-3,7"). The empty array is the empty text.
// A missing key reads as the empty array. A stored value that is not such a text (another kind,
// an element that is not a 32-bit integer, stray spaces or commas) also reads as the empty array,
// with a warning naming the key.
std::vector<int> getIntArray(KeyValueStore& store, const std::string& key);
void setIntArray(KeyValueStore& store, const std::string& key, const std::vector<int>& values);

std::string encodeIntArray(const std::vector<int>& values);
std::optional<std::vector<int>> decodeIntArray(const std::string& text);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool validUtf8(const std::string& text);

// Strict decimal 32-bit integer: optional '-', digits, nothing else.
std::optional<int> parseInt32(const std::string& text);

} // namespace qm
