#pragma once
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace qm {

class Game;
class Node;
class ScriptedGameServices;

// Runs a test script against a game, one command a line, one output line per command.
// Exit 0 when every expectation held, 1 at the first failed one, 2 on a script error.
class ScriptDriver {
public:
    struct Hooks {
        std::function<std::unique_ptr<Game>()> makeGame;  // a started game (restart makes another)
        std::function<bool(Game&, const std::string& file, std::string* error)> screenshot;
        std::function<void(Game&)> afterTick;                     // window mode: draw, pump events
        // "on": the bots play the screen they are on and stop at a level's end; "player": the new
        // player, who goes on through the game; "off".
        std::function<bool(Game&, const std::string& mode, std::string* error)> autoplay;
        // The game services the run was given, which `services ...` steers; they outlive restarts.
        ScriptedGameServices* services = nullptr;
    };

    ScriptDriver(Hooks hooks, std::ostream& out);
    ~ScriptDriver();

    int runFile(const std::string& path);
    int runText(const std::string& text, const std::string& name = "script");
    Game* game() { return game_.get(); }

    // Double-quoted strings are one token; \" and \\ escape inside them.
    static bool tokenize(const std::string& line, std::vector<std::string>& out, std::string* error);

private:
    enum class Result { Ok, Failed, Error };
    Result exec(const std::vector<std::string>& args, std::string& said);
    void runTicks(long ticks);
    Node* node(const std::string& path, std::string& said);
    Result tap(const std::string& path, std::string& said);
    Result drag(const std::string& from, const std::string& to, std::string& said);
    void panFarmCameraTo(Node* n);
    Result typeText(const std::string& path, const std::string& text, std::string& said);
    Result expectKey(const std::vector<std::string>& args, std::string& said);
    Result expectSound(const std::string& event, bool played, std::string& said);
    Result steerServices(const std::vector<std::string>& args, std::string& said);
    Result expectAchievement(const std::vector<std::string>& args, std::string& said);
    Result steerAds(const std::vector<std::string>& args, std::string& said);
    Result expectAd(const std::vector<std::string>& args, std::string& said);
    void reapplyAds();

    Hooks hooks_;
    std::ostream& out_;
    std::unique_ptr<Game> game_;
    std::vector<std::string> played_;
    // What `ads` set: the outside world's networks, kept across restarts as the services are.
    std::map<int, std::string> adModes_;
    bool adsOnline_ = true;
};

} // namespace qm
