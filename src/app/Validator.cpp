/*
 * Starts the game once in a throwaway data folder with a fixed seed and clock, then gathers
 * problems from the start-up log, from the scenes the engine lists and from the prefab folder.
 * They share one list, printed once the game is gone. The result is 2 without a temporary folder,
 * 1 with any problem and 0 otherwise.
 */
#include "app/Validator.h"

#include <filesystem>
#include <unistd.h>

#include "app/DesktopPlatform.h"
#include "engine/Log.h"

namespace qm {

namespace fs = std::filesystem;

int validateAll(const std::string& assetDir, std::ostream& out) {
    char tmpl[] = "/tmp/quillmead-validate-XXXXXX";
    if (!mkdtemp(tmpl)) {
        out << "cannot make a temporary data folder\n";
        return 2;
    }
    std::vector<std::string> problems;
    int scenes = 0;
    {
        // The end of this block destroys the game and the log capture, so both are gone before the
        // folder is deleted and the list printed.
        GameOptions opt;
        opt.assetDir = assetDir;
        opt.dataDir = tmpl;
        opt.seed = 1;
        ManualClock clock(ticksFromCivil({2026, 1, 1, 9, 0, 0}));
        std::string why;
        LogCapture capture;  // problems met while the start scene loads count too
        auto started = startDesktopGame(opt, clock, &why);
        if (!started) {
            problems.push_back(why);
            // A refused start scene logged its problems, one per line below its first.
            for (auto& line : capture.lines())
                for (size_t at = line.find("\n  "); at != std::string::npos; at = line.find("\n  ", at + 1))
                    problems.push_back(line.substr(at + 3, line.find('\n', at + 1) - at - 3));
        } else {
            Game& game = *started;
            // After a successful start only lines containing "missing" or "unknown" count; other
            // log output is ignored.
            for (auto& line : capture.lines())
                if (line.find("missing") != std::string::npos || line.find("unknown") != std::string::npos)
                    problems.push_back("start (loading): " + line);
            for (auto& name : game.engine().sceneNames()) {
                ++scenes;
                for (auto& p : game.engine().validateScene(name)) problems.push_back(p);
            }
            std::error_code ec;
            for (auto& e : fs::directory_iterator(game.options().assetDir + "/prefabs", ec)) {
                if (e.path().extension() != ".json") continue;
                if (!game.engine().prefabExists(e.path().stem().string()))
                    problems.push_back("prefab " + e.path().filename().string() + " is not a JSON object");
            }
        }
    }
    std::error_code ec;
    // A failed removal lands in `ec` and does not change the result.
    fs::remove_all(tmpl, ec);
    for (auto& p : problems) out << p << "\n";
    out << "validated " << scenes << " scenes: " << problems.size() << " problems\n";
    return problems.empty() ? 0 : 1;
}

} // namespace qm
