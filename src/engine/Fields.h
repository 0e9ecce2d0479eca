#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace qm {

class Component;
class Engine;
class Node;

// A component's scene fields and the names its code relies on, described once in
// Component::describe and used three ways: to load values from the scene, to resolve node
// references once the whole scene exists, and to validate scenes against the code.
//
// A node field missing from the scene data is looked up by its own name (the scene naming
// convention) below the component's node only: names like "fill" repeat across a scene.
class Fields {
public:
    enum class Mode { Load, Resolve, Validate };
    Fields(Mode mode, const nlohmann::json& values, Component& owner, Engine& engine,
           std::vector<std::string>* problems);

    Mode mode() const { return mode_; }

    void number(const char* name, float& v);
    void number(const char* name, double& v);
    void number(const char* name, int& v);
    void flag(const char* name, bool& v);
    void text(const char* name, std::string& v);
    void numbers(const char* name, std::vector<float>& v);
    void ints(const char* name, std::vector<int>& v);
    void texts(const char* name, std::vector<std::string>& v);
    // The id of a host notification the component schedules: a positive number, and no two
    // objects of a scene may schedule the same one (validation reports the second).
    void notificationId(const char* name, int& v);

    // Node references: a path from the scene roots, or "./a/b" from the component's node.
    void node(const char* name, Node*& v, bool required = true);
    void nodes(const char* name, std::vector<Node*>& v);

    // Asset names checked against the sprite, sound and animation tables.
    void sprite(const char* name, std::string& id);
    void sprites(const char* name, std::vector<std::string>& ids);
    void sound(const char* name, std::string& id);
    void sounds(const char* name, std::vector<std::string>& ids);

    // Names the code uses directly; validation reports any that do not exist.
    void requirePath(const std::string& path);  // from the scene roots, or "./" from the node
    void requireSprite(const std::string& id);
    void requireSound(const std::string& id);
    void requireClip(const std::string& clip);
    void requirePrefab(const std::string& prefab);

    // A problem the component's own check found in the scene (validation only lists them).
    void problem(const std::string& what);

private:
    const nlohmann::json* value(const char* name) const;
    Node* lookup(const std::string& path) const;
    Node* lookupByName(const char* name) const;

    Mode mode_;
    const nlohmann::json& values_;
    Component& owner_;
    Engine& engine_;
    std::vector<std::string>* problems_;
};

} // namespace qm
