/*
 * Writes the small asset set an engine test loads, inside a temporary folder that goes away with
 * the object. Tests add scenes and prefabs by name before the engine reads them.
 */
#pragma once
#include <filesystem>
#include <fstream>
#include <string>

#include "TempDir.h"

// A throw-away asset folder for engine tests: scene and prefab files written by the test.
class TestAssets {
public:
    TestAssets() : tmp_("qm-assets"), dir_(tmp_.path) {
        std::filesystem::create_directories(dir_ + "/scenes");
        std::filesystem::create_directories(dir_ + "/prefabs");
        write("sprites.json", R"({"carrot": {"emoji": "🥕"}, "panel": {"shape": "round"}})");
        write("sounds.json", R"({"errorSound": {}, "uibuttonClickSound": {}})");
        write("anims.json", R"({"Prompt_come": {"duration": 0.3, "unscaled": true,
            "keys": [{"t": 0, "scale": 0}, {"t": 0.3, "scale": 1}]},
            "idle": {"duration": 1, "loop": true, "keys": [{"t": 0, "y": 0}, {"t": 0.5, "y": 10}, {"t": 1, "y": 0}]}})");
    }
    void write(const std::string& rel, const std::string& text) const {
        // The unnamed stream closes at the end of the statement, so the text is written out when
        // the call returns.
        std::ofstream(dir_ + "/" + rel) << text;
    }
    void scene(const std::string& name, const std::string& json) const { write("scenes/" + name + ".json", json); }
    void prefab(const std::string& name, const std::string& json) const { write("prefabs/" + name + ".json", json); }
    const std::string& dir() const { return dir_; }

private:
    // Must stay declared before dir_, which is initialised from its path.
    TempDir tmp_;
    std::string dir_;
};
