/*
 * Runs text scripts against a live game, one command a line, and turns the outcome into an exit
 * code: 0 when every line went through, 1 for a failed check or action, 2 for an error. runText()
 * splits the text, tokenize() cuts a line into words, and exec() picks the command and fills said
 * with the words reported after it. Game time passes through runTicks(), which also gathers the
 * sounds that expectSound() looks at. A tick may remove nodes, so code that needs a node after one
 * looks it up again by path.
 */
#include "app/ScriptDriver.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/Game.h"
#include "app/StateDump.h"
#include "app/TapInput.h"
#include "farm/cameraMovement.h"
#include "farm/dragableObject.h"
#include "shell/TextField.h"
#include "engine/AssetDb.h"
#include "engine/Log.h"
#include "platform/Notifications.h"
#include "platform/desktop/DesktopHost.h"
#include "platform/StateHelpers.h"
#include "platform/fake/ScriptedGameServices.h"

namespace qm {

namespace {

// The whole text must be one finite number: "12" and "1e3" pass, while "12s", "inf", "nan" and an
// empty text do not. Apart from the empty case, out is written even when the answer is false, so
// callers must test the result before they use the value.
bool parseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

// tokenize() puts the byte 1 in front of a quoted token. An empty quoted text is therefore a token
// of one byte, and "5" in quotes stays distinct from a bare 5.
bool isQuoted(const std::string& raw) { return !raw.empty() && raw.front() == '\x01'; }

// An unknown operator comes back through known, apart from the result, so callers can report a
// mistyped script as an error and not as a failed check. Texts are ordered byte by byte: as texts
// "10" is less than "9", as numbers it is not.
template <class T> bool compare(const T& a, const std::string& op, const T& b, bool& known) {
    known = true;
    if (op == "==") return a == b;
    if (op == "!=") return a != b;
    if (op == "<") return a < b;
    if (op == "<=") return a <= b;
    if (op == ">") return a > b;
    if (op == ">=") return a >= b;
    known = false;
    return false;
}

// Bytes that are not UTF-8 (a tampered key value) show as U+FFFD instead of stopping the writer.
std::string quote(const std::string& s) { return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

// Quoted tokens carry a marker so "expect key" can tell a text from a number.
std::string unmark(const std::string& t) { return isQuoted(t) ? t.substr(1) : t; }

} // namespace

ScriptDriver::ScriptDriver(Hooks hooks, std::ostream& out) : hooks_(std::move(hooks)), out_(out) {}
ScriptDriver::~ScriptDriver() = default;

// Blanks separate tokens and a # ends the line, but only where a token would start: a#b is one
// token. In the same way a quote opens a text only at a token's start. For example, tap "A B" #
// note gives two tokens, tap and the marked text A B. On an unclosed quote the result is false,
// and out holds the tokens read before it.
bool ScriptDriver::tokenize(const std::string& line, std::vector<std::string>& out, std::string* error) {
    out.clear();
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#') break;
        if (c == '"') {
            std::string tok = "\x01";
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                // A backslash takes the next character as it stands, so a text can hold a quote or
                // a backslash; \n gives the letter n, not a line break.
                if (d == '\\' && i < line.size()) tok += line[i++];
                else if (d == '"') {
                    closed = true;
                    break;
                } else tok += d;
            }
            if (!closed) {
                if (error) *error = "unclosed quote";
                return false;
            }
            out.push_back(tok);
            continue;
        }
        std::string tok;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') tok += line[i++];
        out.push_back(tok);
    }
    return true;
}

int ScriptDriver::runFile(const std::string& path) {
    std::string text;
    // A folder or a device (/dev/zero never ends) is not a script.
    std::error_code ec;
    // The overload with an error code does not throw; a path that does not exist simply counts as
    // not a regular file.
    if (!std::filesystem::is_regular_file(path, ec)) {
        out_ << "ERROR cannot read script " << path << ": not a regular file\n";
        return 2;
    }
    if (!readTextFile(path, text)) {
        out_ << "ERROR cannot read script " << path << "\n";
        return 2;
    }
    return runText(text, path);
}

// The game is made on the first call and kept, so a second script goes on where the first one
// stopped. The run ends at the first line that does not succeed, and that line's code is returned.
int ScriptDriver::runText(const std::string& text, const std::string& name) {
    if (!game_) {
        game_ = hooks_.makeGame ? hooks_.makeGame() : nullptr;
        if (!game_) {
            out_ << "ERROR the game did not start\n";
            return 2;
        }
    }
    std::vector<std::string> lines;
    {
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    // One line: -1 to go on, else the exit code.
    auto step = [&](size_t i) -> int {
        const std::string& line = lines[i];
        const size_t lineNo = i + 1;
        std::vector<std::string> args;
        std::string why;
        if (!validUtf8(line)) {
            out_ << name << ":" << lineNo << ": ERROR the line is not UTF-8 text\n";
            return 2;
        }
        if (!tokenize(line, args, &why)) {
            out_ << name << ":" << lineNo << ": ERROR " << why << "\n";
            return 2;
        }
        if (args.empty()) return -1;
        std::string said;
        Result r = exec(args, said);
        // The report echoes the line as written, quotes and trailing comment included, less its
        // indentation. The search finds a character for certain, since a line without tokens has
        // already returned.
        std::string cmd = line.substr(line.find_first_not_of(" \t"));
        out_ << name << ":" << lineNo << ": " << (r == Result::Ok ? "ok" : r == Result::Failed ? "FAIL" : "ERROR") << " "
             << cmd;
        if (!said.empty()) out_ << " -> " << said;
        out_ << "\n";
        // Flushed line by line, so the report is complete up to here even if the next command ends
        // the process.
        out_.flush();
        if (r == Result::Failed) return 1;
        if (r == Result::Error) return 2;
        return -1;
    };
    // True when the first word is key. A line that is empty or holds only spaces and tabs passes
    // too, because both searches then find nothing, so such lines do not split a group of key
    // lines; a comment line does.
    auto isKeySet = [&](size_t i) { return lines[i].find_first_not_of(" \t") == lines[i].find("key "); };
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!isKeySet(i)) {
            if (int rc = step(i); rc >= 0) return rc;
            continue;
        }
        // Consecutive key lines set a situation up at once, as one save.
        int rc = -1;
        size_t end = i;
        while (end < lines.size() && isKeySet(end)) ++end;
        bool saved = game_->store().transaction([&] {
            // The loop moves the outer i itself and stops after the first line that yields an exit
            // code, leaving i one past the last line run.
            for (; i < end && rc < 0; ++i) rc = step(i);
        });
        --i;
        // A line that stopped the group has already printed its own report, so its code is
        // returned before the outcome of the save is looked at.
        if (rc >= 0) return rc;
        if (!saved) {
            out_ << name << ":" << i + 1 << ": ERROR the keys could not be saved\n";
            return 2;
        }
    }
    return 0;
}

// Every wait in a script comes down to this loop. Sounds are taken from the audio after each tick
// and pile up in played_ until expectSound() or a restart empties it.
void ScriptDriver::runTicks(long ticks) {
    // A game that asked to quit has ended: time no longer passes for it.
    for (long i = 0; i < ticks && game_ && !game_->engine().quitRequested(); ++i) {
        game_->tick();
        for (auto& p : game_->audio().takePlayed()) played_.push_back(p);
        if (hooks_.afterTick) hooks_.afterTick(*game_);
    }
}

// Takes a path with or without the quote marker. On null, said already holds the message, so
// callers only have to return Error.
Node* ScriptDriver::node(const std::string& path, std::string& said) {
    Node* n = game_->engine().find(unmark(path));
    if (!n) said = "no node at " + quote(unmark(path)) + " in scene " + game_->engine().sceneName();
    return n;
}

// On the farm a world object off screen is brought into view by dragging the map, as a player
// does: slowly enough (half a second) that the release is no tap, a few drags at most. What the
// drags cannot show (the map's edge stops the camera) is left for the tap to report.
void ScriptDriver::panFarmCameraTo(Node* n) {
    // One drag takes 33 ticks: 1 for the press, 30 for the moves and 2 after the release. Four
    // drags therefore let at most 132 ticks of game time pass before the tap itself.
    constexpr int kDrags = 4, kSteps = 30;
    constexpr float kReach = 0.4f;  // of the game area, either way from its centre
    for (int i = 0; i < kDrags && game_; ++i) {
        Engine& eng = game_->engine();
        cameraMovement* cam = cameraMovement::current;
        // Checked anew before each drag, so the loop ends as soon as the node is in the game area,
        // and also when the camera is missing or not free. UI nodes do not move with the map and
        // are never panned to.
        if (!cam || n->isUI() || !cameraMovement::isFree() || eng.screen.inGameArea(eng.screenPositionOf(n))) return;
        // The target is clamped to where the camera may go. At the map's edge the remaining move
        // shrinks to nothing, and the next line ends the loop instead of dragging in vain.
        Vec2 move = cam->clamped(n->worldPosition().xy()) - eng.camera.position;
        if (move.length() < 1e-3f) return;
        float ppu = eng.camera.pixelsPerUnit(eng.screen), s = eng.screen.uiScale();
        // For a camera move of (2, 1) world units at 100 pixels per unit, the finger travels
        // (-200, 100): left to bring the right side in, down to bring the top in.
        Vec2 finger{-move.x * ppu, move.y * ppu};  // the map follows the finger; screen y is down
        // One factor scales both axes, so a shortened drag keeps its direction and the next round
        // covers the rest. The limit is 2 * 0.4, or 0.8 of the game area's width and height: if
        // 1600 pixels are needed where 800 are allowed, fit is 0.5. An axis without movement is
        // skipped, as it would divide by zero.
        float fit = 1;
        if (std::fabs(finger.x) > 0) fit = std::min(fit, 2 * kReach * kRefWidth * s / std::fabs(finger.x));
        if (std::fabs(finger.y) > 0) fit = std::min(fit, 2 * kReach * kRefHeight * s / std::fabs(finger.y));
        finger = finger * fit;
        Vec2 c{float(eng.screen.width) / 2.f, float(eng.screen.height) / 2.f};
        // The path is centred on the screen, half before the middle and half after. With the
        // centre at (960, 540) and a finger travel of (-200, 100), it runs from (1060, 490) to
        // (860, 590).
        Vec2 from = c - finger * 0.5f;
        eng.pushPointer({PointerPhase::Press, 0, from});
        runTicks(1);
        for (int k = 1; k <= kSteps && game_; ++k) {
            game_->engine().pushPointer({PointerPhase::Move, 0, from + finger * (float(k) / kSteps)});
            runTicks(1);
        }
        if (!game_) return;
        game_->engine().pushPointer({PointerPhase::Release, 0, from + finger});
        runTicks(2);
    }
}

// A path that finds no node is an Error, while a node that is there but cannot be tapped is
// Failed, the way a player would be stopped. The tick after the tap lets the game act on it before
// the next line runs.
ScriptDriver::Result ScriptDriver::tap(const std::string& path, std::string& said) {
    Node* n = node(path, said);
    if (!n) return Result::Error;
    panFarmCameraTo(n);
    if (!game_) return Result::Error;
    // Panning may have run many ticks, and the node may be gone or replaced since, so the earlier
    // pointer is not used again.
    n = node(path, said);
    if (!n) return Result::Error;
    if (!tapNode(game_->engine(), n, &said)) return Result::Failed;
    runTicks(1);
    return Result::Ok;
}

// As a player types: a tap on the field gives it the keyboard, then the text arrives through
// the window's text-input path.
ScriptDriver::Result ScriptDriver::typeText(const std::string& path, const std::string& text, std::string& said) {
    Node* n = node(path, said);
    if (!n) return Result::Error;
    auto* field = n->get<TextField>();
    if (!field) {
        said = unmark(path) + " is not a text field";
        return Result::Error;
    }
    // A field that already has the keyboard is not tapped again, so several type lines in a row go
    // to it directly.
    if (!field->focused()) {
        if (!tapNode(game_->engine(), n, &said)) return Result::Failed;
        runTicks(1);
        // The tap's tick may have rebuilt the screen, so both node and field are looked up again
        // before focus is tested.
        n = game_ ? game_->engine().find(unmark(path)) : nullptr;
        field = n ? n->get<TextField>() : nullptr;
        if (!field || !field->focused()) {
            said = unmark(path) + " did not take the keyboard when tapped";
            return Result::Failed;
        }
    }
    game_->engine().pushText({unmark(text), 0});
    runTicks(1);
    return Result::Ok;
}

// Both ends are found before the press, so a wrong path leaves no finger down. The start must be a
// point screenPointFor() accepts; the end is simply the target's position and is not tested. It is
// taken once, so a target that moves during the drag is not followed.
ScriptDriver::Result ScriptDriver::drag(const std::string& from, const std::string& to, std::string& said) {
    Node* a = node(from, said);
    if (!a) return Result::Error;
    Node* b = node(to, said);
    if (!b) return Result::Error;
    Engine& eng = game_->engine();
    Vec2 pa;
    if (!screenPointFor(eng, a, pa, &said)) return Result::Failed;
    Vec2 pb = eng.screenPositionOf(b);
    // A farm tool is held above the finger: the finger stops below the target so the tool ends on it.
    if (a->get<dragableObject>() && !b->isUI()) {
        // The lift is taken off in world units before the conversion to the screen, so the
        // finger's offset follows the camera's zoom.
        Vec3 w = b->worldPosition();
        pb = eng.camera.worldToScreen({w.x, w.y - dragableObject::kLift}, eng.screen);
    }
    float ax = pa.x, ay = pa.y, bx = pb.x, by = pb.y;
    eng.pushPointer({PointerPhase::Press, 0, {ax, ay}});
    runTicks(1);
    // One move a tick, with the last at t = 1 exactly on the end point, so the release happens
    // where the finger already is. The whole drag takes 14 ticks: press, 12 moves, release.
    constexpr int kSteps = 12;
    for (int i = 1; i <= kSteps && game_; ++i) {
        float t = float(i) / kSteps;
        game_->engine().pushPointer({PointerPhase::Move, 0, {ax + (bx - ax) * t, ay + (by - ay) * t}});
        runTicks(1);
    }
    if (game_) game_->engine().pushPointer({PointerPhase::Release, 0, {bx, by}});
    runTicks(1);
    return Result::Ok;
}

// Chooses the comparison by the shape of the words: a name ending in [N] tests one array element,
// a quoted value compares texts, and a bare value compares numbers. wait-until calls this once per
// tick and relies on the difference between Failed, which may still come true, and Error, which
// never will.
ScriptDriver::Result ScriptDriver::expectKey(const std::vector<std::string>& args, std::string& said) {
    if (args.size() != 5) {
        said = "expect key NAME OP VALUE";
        return Result::Error;
    }
    // rawValue keeps its quote marker, since the choice between text and number below depends on
    // it.
    std::string name = unmark(args[2]), op = args[3], rawValue = args[4];
    KeyValueStore& store = game_->store();
    bool known = false, held = false;
    std::string actual;
    size_t br = name.find('[');
    if (br != std::string::npos && name.back() == ']') {
        double idx;
        // For levels[3] the bracket is at 6 and the length is 9, so the index text is the 9 - 6 -
        // 2 = 1 character after the bracket, and the array's key is levels.
        if (!parseNumber(name.substr(br + 1, name.size() - br - 2), idx) || idx < 0) {
            said = "bad array index in " + name;
            return Result::Error;
        }
        double want;
        if (!parseNumber(unmark(rawValue), want)) {
            said = "not a number: " + unmark(rawValue);
            return Result::Error;
        }
        auto arr = getIntArray(store, name.substr(0, br));
        // An element past the end is Failed and not Error, so wait-until can wait for an array to
        // grow.
        if (size_t(idx) >= arr.size()) {
            said = "expected " + name + " " + op + " " + unmark(rawValue) + ", actual: no element (array of " +
                   std::to_string(arr.size()) + ")";
            return Result::Failed;
        }
        held = compare<double>(arr[size_t(idx)], op, want, known);
        actual = std::to_string(arr[size_t(idx)]);
    } else if (isQuoted(rawValue)) {
        // An integer is compared by its decimal digits, so 7 equals "7". A missing key or a float
        // counts as an empty text here.
        std::string have = store.kindOf(name) == ValueKind::Text ? store.getText(name) : "";
        if (store.kindOf(name) == ValueKind::Int) have = std::to_string(store.getInt(name));
        held = compare<std::string>(have, op, unmark(rawValue), known);
        actual = quote(have);
    } else {
        double want;
        if (!parseNumber(rawValue, want)) {
            said = "not a number: " + rawValue + " (quote texts)";
            return Result::Error;
        }
        double have = 0;
        switch (store.kindOf(name)) {
        // A key that was never set counts as 0, so a test for == 0 holds both for it and for a
        // stored zero.
        case ValueKind::None: have = 0; break;
        case ValueKind::Int: have = store.getInt(name); break;
        case ValueKind::Float: have = store.getFloat(name); break;
        case ValueKind::Text:
            // A text that reads as a number is compared as one. Other texts fail the check with
            // the text shown, whatever the operator is.
            if (!parseNumber(store.getText(name), have)) {
                said = "expected " + name + " " + op + " " + rawValue + ", actual text " + quote(store.getText(name));
                return Result::Failed;
            }
            break;
        }
        held = compare<double>(have, op, want, known);
        std::ostringstream s;
        // The stream prints six significant digits, so 1234567 is reported as 1.23457e+06; the
        // comparison above used the full value.
        s << have;
        actual = s.str();
    }
    // Tested before held, because an unknown operator also leaves held false and would otherwise
    // pass for a failed check.
    if (!known) {
        said = "unknown comparison " + op;
        return Result::Error;
    }
    if (!held) {
        said = "expected " + name + " " + op + " " + unmark(rawValue) + ", actual " + actual;
        return Result::Failed;
    }
    said = actual;
    return Result::Ok;
}

ScriptDriver::Result ScriptDriver::expectSound(const std::string& event, bool played, std::string& said) {
    bool found = false;
    for (auto& p : played_)
        if (p == event) found = true;
    std::string heard;
    for (auto& p : played_) heard += (heard.empty() ? "" : ",") + p;
    // The list is emptied whether the check holds or not, so each check covers just the sounds
    // since the one before. If a and b were both heard, expecting a and then b on the next line
    // fails on b, unless it plays again in between.
    played_.clear();
    if (found != played) {
        said = std::string(played ? "expected " : "did not expect ") + event + ", heard [" + heard + "]";
        return Result::Failed;
    }
    return Result::Ok;
}

// Runs one tokenized line; a must hold at least the command word, which runText() ensures. On
// success said may carry a value to show, otherwise it carries the reason.
ScriptDriver::Result ScriptDriver::exec(const std::vector<std::string>& a, std::string& said) {
    const std::string& cmd = a[0];
    // The count n includes the command word, so wait S needs 2.
    auto need = [&](size_t n, const char* usage) {
        if (a.size() == n) return true;
        said = std::string("usage: ") + usage;
        return false;
    };
    auto seconds = [&](const std::string& s, double& out) {
        if (parseNumber(s, out) && out >= 0) return true;
        said = "not a number of seconds: " + s;
        return false;
    };
    Engine& eng = game_->engine();

    if (cmd == "wait") {
        double s;
        if (!need(2, "wait S") || !seconds(a[1], s)) return Result::Error;
        // Rounded to the nearest whole tick, so a wait shorter than half a tick runs none.
        runTicks(std::lround(s / Engine::kTick));
        return Result::Ok;
    }
    if (cmd == "wait-until") {
        // The token counts allow one optional limit at the end: scene NAME makes 3 words and a
        // limit the 4th, key NAME OP V makes 5 and a limit the 6th. limitAt below is the index of
        // that extra word.
        const bool scene = a.size() >= 3 && a.size() <= 4 && a[1] == "scene";
        const bool key = a.size() >= 5 && a.size() <= 6 && a[1] == "key";
        if (!scene && !key) {
            said = "usage: wait-until scene NAME [S] | wait-until key NAME OP V [S]";
            return Result::Error;
        }
        const size_t limitAt = scene ? 3 : 5;
        double limit = 30;
        if (a.size() == limitAt + 1 && !seconds(a[limitAt], limit)) return Result::Error;
        long ticks = std::lround(limit / Engine::kTick);
        std::string want = unmark(a[2]);
        // The key's test is expect key's, on the same words.
        const std::vector<std::string> keyTest(a.begin(), a.begin() + std::ptrdiff_t(std::min<size_t>(a.size(), 5)));
        // The test comes before the tick, so a condition that already holds succeeds after 0 s,
        // and a limit of 0 still tests once. The count bounds the loop even when the game has quit
        // and ticks no longer run.
        for (long i = 0; i <= ticks; ++i) {
            bool held = false;
            if (scene) {
                held = game_->engine().sceneName() == want;
            } else {
                Result r = expectKey(keyTest, said);
                if (r == Result::Error) return r;
                held = r == Result::Ok;
            }
            if (held) {
                std::ostringstream s;
                s << "after " << double(i) * Engine::kTick << " s";
                said = s.str();
                return Result::Ok;
            }
            runTicks(1);
        }
        std::ostringstream after;
        after << " after " << limit << " s";
        // In the key form said still holds expectKey()'s last message, and only the time is added
        // to it.
        if (scene) said = "scene is still " + game_->engine().sceneName() + after.str();
        else said += after.str();
        return Result::Failed;
    }
    if (cmd == "tap") {
        if (!need(2, "tap \"PATH\"")) return Result::Error;
        return tap(a[1], said);
    }
    if (cmd == "type") {
        if (!need(3, "type \"PATH\" \"TEXT\"")) return Result::Error;
        return typeText(a[1], a[2], said);
    }
    if (cmd == "drag") {
        if (!need(3, "drag \"FROM\" \"TO\"")) return Result::Error;
        return drag(a[1], a[2], said);
    }
    if (cmd == "back") {
        eng.backKey();
        runTicks(1);
        return Result::Ok;
    }
    if (cmd == "focus") {
        if (!need(2, "focus lost|gained") || (a[1] != "lost" && a[1] != "gained")) {
            said = "usage: focus lost|gained";
            return Result::Error;
        }
        eng.setFocus(a[1] == "gained");
        runTicks(1);
        return Result::Ok;
    }
    if (cmd == "clock") {
        if (a.size() == 2 && !a[1].empty() && a[1][0] == '+') {
            double s;
            if (!seconds(a[1].substr(1), s)) return Result::Error;
            // Moves the clock without running a tick, so the game has had no chance to react when
            // the next line starts; a wait gives it one.
            game_->clock().advanceSeconds(s);
            said = formatIsoTicks(game_->clock().nowTicks());
            return Result::Ok;
        }
        if (a.size() == 3 && a[1] == "set") {
            auto t = parseIsoTicks(unmark(a[2]));
            if (!t) {
                said = "not a date and time: " + unmark(a[2]);
                return Result::Error;
            }
            game_->clock().set(*t);
            return Result::Ok;
        }
        said = "usage: clock +S | clock set ISO";
        return Result::Error;
    }
    if (cmd == "restart") {
        // The old game is destroyed before the new one is made. A plain assignment would build the
        // new game while the old one still lived, with both sharing the class-wide handles. From
        // here on eng refers to a destroyed engine and must not be used in this branch.
        game_.reset();
        played_.clear();
        game_ = hooks_.makeGame ? hooks_.makeGame() : nullptr;
        if (!game_) {
            said = "the game did not start again";
            return Result::Error;
        }
        reapplyAds();
        return Result::Ok;
    }
    if (cmd == "key") {
        if (a.size() != 5 || a[1] != "set") {
            said = "usage: key set NAME int|float|text|array V";
            return Result::Error;
        }
        std::string name = unmark(a[2]), kind = a[3], v = unmark(a[4]);
        KeyValueStore& store = game_->store();
        double num;
        // Each kind parses its value fully before it writes, so a line that ends in an error
        // leaves the key as it was.
        if (kind == "int" || kind == "float") {
            if (!parseNumber(v, num)) {
                said = "not a number: " + v;
                return Result::Error;
            }
            if (kind == "int") {
                // A double holds every 32-bit integer exactly, so the range can be tested before
                // the cast, which would be undefined outside it. 3.0 is accepted as 3; 2.5 and
                // 2147483648 are refused.
                if (num != std::floor(num) || num < -2147483648.0 || num > 2147483647.0) {
                    said = "not a 32-bit integer: " + v;
                    return Result::Error;
                }
                store.setInt(name, int(num));
            } else {
                store.setFloat(name, float(num));
            }
        } else if (kind == "text") {
            store.setText(name, v);
        } else if (kind == "array") {
            auto arr = decodeIntArray(v);
            if (!arr) {
                said = "not a list of integers: " + v;
                return Result::Error;
            }
            setIntArray(store, name, *arr);
        } else {
            said = "unknown kind " + kind;
            return Result::Error;
        }
        return Result::Ok;
    }
    if (cmd == "expect") {
        // The checks below share one rule: wrong usage, a missing node or a missing part is an
        // Error, and only a real mismatch is Failed.
        if (a.size() < 2) {
            said = "usage: expect key|label|sprite|active|in-view|scene|quit|sound|no-sound|notification|achievement|ad ...";
            return Result::Error;
        }
        const std::string& what = a[1];
        if (what == "key") return expectKey(a, said);
        if (what == "achievement") return expectAchievement(a, said);
        if (what == "ad") return expectAd(a, said);
        if (what == "label") {
            if (a.size() != 5 || (a[3] != "==" && a[3] != "!=")) {
                said = "usage: expect label \"PATH\" ==|!= \"TEXT\"";
                return Result::Error;
            }
            Node* n = node(a[2], said);
            if (!n) return Result::Error;
            if (!n->label) {
                said = n->path() + " has no label";
                return Result::Error;
            }
            bool same = n->label->text == unmark(a[4]);
            // One test serves both operators. With equal texts and !=, same is true and the right
            // side false, so they differ and the check fails; with == both are true and it holds.
            if (same != (a[3] == "==")) {
                said = "expected " + a[3] + " " + quote(unmark(a[4])) + ", actual " + quote(n->label->text);
                return Result::Failed;
            }
            said = quote(n->label->text);
            return Result::Ok;
        }
        if (what == "sprite") {
            if (a.size() != 5 || (a[3] != "==" && a[3] != "!=")) {
                said = "usage: expect sprite \"PATH\" ==|!= ID";
                return Result::Error;
            }
            Node* n = node(a[2], said);
            if (!n) return Result::Error;
            if (!n->sprite) {
                said = n->path() + " has no sprite";
                return Result::Error;
            }
            bool same = n->sprite->id == unmark(a[4]);
            if (same != (a[3] == "==")) {
                said = "expected " + a[3] + " " + unmark(a[4]) + ", actual " + (n->sprite->id.empty() ? "(none)" : n->sprite->id);
                return Result::Failed;
            }
            said = n->sprite->id;
            return Result::Ok;
        }
        if (what == "active") {
            if (a.size() != 4 || (a[3] != "true" && a[3] != "false")) {
                said = "usage: expect active \"PATH\" true|false";
                return Result::Error;
            }
            Node* n = node(a[2], said);
            // A node that does not exist is an Error even when false is expected, so a mistyped
            // path cannot pass as inactive.
            if (!n) return Result::Error;
            bool want = a[3] == "true";
            if (n->activeInHierarchy() != want) {
                said = std::string("expected ") + a[3] + ", actual " + (want ? "false" : "true");
                return Result::Failed;
            }
            return Result::Ok;
        }
        if (what == "in-view") {
            if (a.size() != 4 || (a[3] != "true" && a[3] != "false")) {
                said = "usage: expect in-view \"PATH\" true|false";
                return Result::Error;
            }
            Node* n = node(a[2], said);
            if (!n) return Result::Error;
            // The node is judged where the camera stands now; unlike tap, this check does not drag
            // the farm map first.
            bool seen = inPlayersView(eng, n);
            if (seen != (a[3] == "true")) {
                said = std::string("expected ") + a[3] + ", actual " + (seen ? "true" : "false");
                return Result::Failed;
            }
            return Result::Ok;
        }
        if (what == "scene") {
            if (!need(3, "expect scene NAME")) return Result::Error;
            if (eng.sceneName() != unmark(a[2])) {
                said = "expected " + unmark(a[2]) + ", actual " + eng.sceneName();
                return Result::Failed;
            }
            return Result::Ok;
        }
        if (what == "quit") {
            if (a.size() != 3 || (a[2] != "true" && a[2] != "false")) {
                said = "usage: expect quit true|false";
                return Result::Error;
            }
            // Works after the game has ended, because runTicks() only stops ticking and the game
            // object stays.
            if (eng.quitRequested() != (a[2] == "true")) {
                said = std::string("expected ") + a[2] + ", actual " + (eng.quitRequested() ? "true" : "false");
                return Result::Failed;
            }
            return Result::Ok;
        }
        if (what == "sound" || what == "no-sound") {
            if (!need(3, "expect sound|no-sound EVENT")) return Result::Error;
            return expectSound(unmark(a[2]), what == "sound", said);
        }
        if (what == "notification") {
            double id, want;
            if (a.size() != 5 || !parseNumber(a[2], id) || !parseNumber(a[4], want)) {
                said = "usage: expect notification ID OP S";
                return Result::Error;
            }
            // The time left is in whole seconds, so a test with < or >= is steadier than == after
            // a wait.
            int have = secondsLeft(game_->host(), int32_t(id));
            bool known = false;
            bool held = compare<double>(have, a[3], want, known);
            if (!known) {
                said = "unknown comparison " + a[3];
                return Result::Error;
            }
            if (!held) {
                said = "expected " + a[3] + " " + a[4] + ", actual " + std::to_string(have);
                return Result::Failed;
            }
            said = std::to_string(have);
            return Result::Ok;
        }
        said = "unknown expectation " + what;
        return Result::Error;
    }
    if (cmd == "services") return steerServices(a, said);
    if (cmd == "ads") return steerAds(a, said);
    if (cmd == "autoplay") {
        if (!need(2, "autoplay on|player|off") || (a[1] != "on" && a[1] != "player" && a[1] != "off")) {
            said = "usage: autoplay on|player|off";
            return Result::Error;
        }
        if (!hooks_.autoplay) {
            said = "no autopilot in this program";
            return Result::Error;
        }
        // The hook gets the word as written and gives its own reason through said when it refuses.
        return hooks_.autoplay(*game_, a[1], &said) ? Result::Ok : Result::Error;
    }
    if (cmd == "print") {
        if (!need(2, "print \"PATH\"")) return Result::Error;
        Node* n = node(a[1], said);
        if (!n) return Result::Error;
        // Dumped without indentation, so the JSON stays on the command's single report line.
        said = nodeSummary(*n).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return Result::Ok;
    }
    if (cmd == "dump") {
        if (a.size() == 2 && a[1] == "state") {
            said = dumpState(game_->store()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            return Result::Ok;
        }
        if (a.size() == 3 && a[1] == "tree") {
            Node* n = node(a[2], said);
            if (!n) return Result::Error;
            said = dumpTree(*n).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            return Result::Ok;
        }
        said = "usage: dump state | dump tree \"PATH\"";
        return Result::Error;
    }
    if (cmd == "screenshot") {
        if (!need(2, "screenshot FILE")) return Result::Error;
        if (!hooks_.screenshot) {
            said = "no renderer in this program";
            return Result::Error;
        }
        std::string why;
        // A picture that cannot be made is an Error, since it says nothing about the game's own
        // behaviour.
        if (!hooks_.screenshot(*game_, unmark(a[1]), &why)) {
            said = "screenshot failed: " + why;
            return Result::Error;
        }
        said = unmark(a[1]);
        return Result::Ok;
    }
    said = "unknown command " + cmd;
    return Result::Error;
}

} // namespace qm

namespace qm {

// Matches the number of words together with the first of them; a line that fits no form falls
// through to the usage text at the end. The scripted services come from the hooks and not from the
// game, so a restart leaves this pointer as it is.
ScriptDriver::Result ScriptDriver::steerServices(const std::vector<std::string>& a, std::string& said) {
    const char* usage = "usage: services signed-in|signed-out|offline|online | services fail open|read|commit|none | "
                        "services conflict TEXT | services latency S";
    ScriptedGameServices* gs = hooks_.services;
    if (!gs) {
        said = "this run has no scripted game services";
        return Result::Error;
    }
    const std::string what = a.size() >= 2 ? unmark(a[1]) : std::string();
    if (a.size() == 2 && (what == "signed-in" || what == "signed-out")) {
        // Signed out, the player signs in when the game asks.
        gs->setSignedIn(what == "signed-in");
        gs->setSignInAnswer(true);
        return Result::Ok;
    }
    if (a.size() == 2 && (what == "offline" || what == "online")) {
        gs->setOnline(what == "online");
        return Result::Ok;
    }
    if (a.size() == 3 && what == "fail") {
        static const std::map<std::string, ScriptedGameServices::Fail> kinds = {
            {"open", ScriptedGameServices::Fail::Open},
            {"read", ScriptedGameServices::Fail::Read},
            {"commit", ScriptedGameServices::Fail::Commit},
            {"none", ScriptedGameServices::Fail::None}};
        auto it = kinds.find(unmark(a[2]));
        if (it == kinds.end()) {
            said = usage;
            return Result::Error;
        }
        // The mode is set and not added to, so a later fail line replaces an earlier one.
        gs->setFailing(it->second);
        return Result::Ok;
    }
    if (a.size() == 3 && what == "conflict") {
        gs->conflictNextOpen(unmark(a[2]));
        return Result::Ok;
    }
    double seconds;
    // The order of the tests matters: seconds has no value until parseNumber() has succeeded. The
    // wait is then handed over as a whole number of tick lengths, and anything above 3600 s falls
    // through to the usage text.
    if (a.size() == 3 && what == "latency" && parseNumber(a[2], seconds) && seconds >= 0 && seconds <= 3600) {
        gs->setLatencyPumps(int(std::lround(seconds / Engine::kTick)));
        return Result::Ok;
    }
    said = usage;
    return Result::Error;
}

ScriptDriver::Result ScriptDriver::expectAchievement(const std::vector<std::string>& a, std::string& said) {
    double want;
    if (a.size() != 5 || !parseNumber(a[4], want)) {
        said = "usage: expect achievement ID OP N";
        return Result::Error;
    }
    if (!hooks_.services) {
        said = "this run has no scripted game services";
        return Result::Error;
    }
    const std::string id = unmark(a[2]);
    const int64_t have = hooks_.services->steps(id);
    // A negative count marks an unknown id. Without this test a mistyped id would satisfy a check
    // such as < 5.
    if (have < 0) {
        said = "no achievement " + id;
        return Result::Error;
    }
    bool known = false;
    const bool held = compare<double>(double(have), a[3], want, known);
    if (!known) {
        said = "unknown comparison " + a[3];
        return Result::Error;
    }
    // Set before the outcome is looked at: on success it is the value shown, and on failure it
    // becomes the end of the message.
    said = std::to_string(have);
    if (!held) {
        said = "expected " + a[3] + " " + a[4] + ", actual " + said;
        return Result::Failed;
    }
    return Result::Ok;
}

} // namespace qm
