#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace qm {

class Component;

// Component types by the names scene files use.
class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    template <class T> void add(const std::string& name) {
        factories_[name] = [] { return std::unique_ptr<Component>(new T()); };
        typeNames_[std::type_index(typeid(T))] = name;
    }
    // The registered name of a C++ type; its mangled name when it was never registered.
    std::string nameOf(const std::type_info& t) const {
        auto it = typeNames_.find(std::type_index(t));
        return it == typeNames_.end() ? std::string(t.name()) : it->second;
    }
    bool has(const std::string& name) const { return factories_.count(name) != 0; }
    std::unique_ptr<Component> create(const std::string& name) const;
    std::vector<std::string> names() const;

private:
    std::map<std::string, Factory> factories_;
    std::map<std::type_index, std::string> typeNames_;
};

} // namespace qm
