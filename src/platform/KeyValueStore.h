#pragma once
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
// Every write is immediate: implementations never batch or defer, and nothing calls a flush.
class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;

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
};

const char* kindName(ValueKind kind);

} // namespace qm
