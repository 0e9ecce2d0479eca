/*
 * Turns the program's arguments into one CommandLine, or stops at the first bad one with a message
 * for the user. A single pass from left to right fills the fields, each value being taken from the
 * argument after its option and checked on the spot. Rules that join several options wait until
 * the pass is over, since options may come in any order.
 */
#include "app/CommandLine.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/Clock.h"

namespace qm {

namespace {
// A screenshot a day of play in is the furthest any use needs; beyond it a run would never end.
constexpr double kMaxScreenshotSeconds = 24 * 3600;
} // namespace

const char* usageText() {
    return "usage: quillmead [--headless] [--data DIR] [--seed N] [--clock ISO-8601] [--scene NAME]\n"
           "                 [--level N] [--script FILE] [--autoplay] [--screenshot FILE --at SECONDS]\n"
           "                 [--art set|emoji] [--settings FILE] [--validate] [--verbose]\n"
           "       quillmead --headless --balance FIRST-LAST [--runs N] [--stock FULL|EMPTY] [--upgrades 1|2|3]\n"
           "                 [--chart FILE]\n";
}

// Takes decimal digits only, so a sign, a space or an empty string fails before strtoull, which
// would accept "-1" and wrap it to a huge number. The limit of 19 digits rules out overflow: the
// largest such value, 9999999999999999999, is below the 64-bit maximum of 18446744073709551615. On
// false, out is left as it was.
static bool parseUnsigned(const std::string& s, unsigned long long& out) {
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos || s.size() > 19) return false;
    out = std::strtoull(s.c_str(), nullptr, 10);
    return true;
}

// Each false return has set *error first, so error must not be null, and out may already hold the
// options read before the bad one. argv[0] is skipped, which needs argc to be at least 1.
bool parseCommandLine(int argc, char** argv, CommandLine& out, std::string* error) {
    std::vector<std::string> a(argv + 1, argv + argc);
    std::string gameOnly;  // the first option a balance report would quietly leave unused
    for (size_t i = 0; i < a.size(); ++i) {
        const std::string& f = a[i];
        // Noted here because whether --balance is present is known only after the loop. An
        // option's value is not tested as an option itself, since value() moves i past it.
        if (gameOnly.empty() && (f == "--data" || f == "--seed" || f == "--clock" || f == "--scene" || f == "--level" ||
                                 f == "--script" || f == "--settings" || f == "--screenshot" || f == "--at" ||
                                 f == "--autoplay"))
            gameOnly = f;
        // Steps i on to the next argument and copies it into dst, even if it begins with dashes.
        // dst is untouched when the option comes last.
        auto value = [&](std::string& dst) {
            if (i + 1 >= a.size()) {
                *error = f + " needs a value";
                return false;
            }
            dst = a[++i];
            return true;
        };
        std::string v;
        if (f == "--headless") out.headless = true;
        else if (f == "--validate") out.validate = true;
        else if (f == "--help" || f == "-h") out.help = true;
        else if (f == "--verbose") out.verbose = true;
        else if (f == "--autoplay") out.autoplay = true;
        else if (f == "--art") {
            if (!value(v)) return false;
            if (v != "set" && v != "emoji") {
                *error = "--art takes set or emoji, not " + v;
                return false;
            }
            out.emojiArt = v == "emoji";
        }
        else if (f == "--balance") {
            if (!value(v)) return false;
            if (!parseLevelRange(v, out.balanceOptions.first, out.balanceOptions.last)) {
                *error = "--balance takes levels like 1-70 or 12, not " + v;
                return false;
            }
            out.balance = true;
        } else if (f == "--runs") {
            unsigned long long n;
            if (!value(v)) return false;
            // n is set only when the parse succeeds, so the parse has to come first in this test.
            // The upper bound also keeps the cast to int below exact.
            if (!parseUnsigned(v, n) || n < 1 || n > 1000) {
                *error = "--runs takes a number from 1 to 1000, not " + v;
                return false;
            }
            out.balanceOptions.runs = int(n);
        } else if (f == "--stock") {
            if (!value(v)) return false;
            if (v != "FULL" && v != "EMPTY") {
                *error = "--stock takes FULL or EMPTY, not " + v;
                return false;
            }
            out.balanceOptions.fullStock = v == "FULL";
        } else if (f == "--upgrades") {
            if (!value(v)) return false;
            if (v != "1" && v != "2" && v != "3") {
                *error = "--upgrades takes 1, 2 or 3, not " + v;
                return false;
            }
            out.balanceOptions.upgrades = v[0] - '0';
        } else if (f == "--chart") {
            if (!value(out.balanceOptions.chartFile)) return false;
        }
        else if (f == "--data") {
            if (!value(out.game.dataDir)) return false;
            if (out.game.dataDir.empty()) {
                *error = "--data takes a folder, not an empty name";
                return false;
            }
        } else if (f == "--seed") {
            unsigned long long n;
            if (!value(v)) return false;
            if (!parseUnsigned(v, n)) {
                *error = "--seed takes a whole number, 0 or more, not " + v;
                return false;
            }
            out.game.seed = n;
        } else if (f == "--clock") {
            if (!value(v)) return false;
            if (!parseIsoTicks(v)) {
                *error = "--clock takes a local date and time like 2026-03-01T09:00:00, not " + v;
                return false;
            }
            out.clock = v;
        } else if (f == "--scene") {
            if (!value(out.game.scene)) return false;
        } else if (f == "--level") {
            unsigned long long n;
            if (!value(v)) return false;
            if (!parseUnsigned(v, n) || n < 1 || n > 70) {
                *error = "--level takes a level from 1 to 70, not " + v;
                return false;
            }
            out.game.level = int(n);
        } else if (f == "--script") {
            if (!value(out.script)) return false;
            // A folder or a device (/dev/zero never ends) is no script.
            std::error_code ec;
            // With the error_code overload a missing or unreachable path gives false instead of
            // throwing, and so ends in the message below.
            if (!std::filesystem::is_regular_file(out.script, ec)) {
                *error = "--script takes a script file, and " + out.script + " is not a readable file";
                return false;
            }
        } else if (f == "--settings") {
            if (!value(out.game.settingsFile)) return false;
            if (out.game.settingsFile.empty()) {
                *error = "--settings takes a settings file, not an empty name";
                return false;
            }
        } else if (f == "--screenshot") {
            if (!value(out.screenshot)) return false;
        } else if (f == "--at") {
            if (!value(v)) return false;
            char* end = nullptr;
            out.screenshotAt = std::strtod(v.c_str(), &end);
            // strtod stops at the first character it cannot use, so "5s" leaves end at the s and
            // fails; an empty string leaves end at the terminator and needs its own test. It also
            // reads "nan", which would pass both range comparisons, hence isfinite. The bounds 0
            // and 86400 are themselves allowed.
            if (v.empty() || !end || *end || !std::isfinite(out.screenshotAt) || out.screenshotAt < 0 ||
                out.screenshotAt > kMaxScreenshotSeconds) {
                *error = "--at takes a number of seconds, not " + v;
                return false;
            }
        } else {
            *error = "unknown argument " + f;
            return false;
        }
    }
    // "--seed 5 --balance 1-3" is refused in either order, with --seed named in the message.
    if (out.balance && !gameOnly.empty()) {
        *error = "--balance plays fresh farms of its own, each run seeded by its level and run: " + gameOnly +
                 " does not apply to it";
        return false;
    }
    // A headless run must be given its work by one of these four options.
    if (out.headless && out.script.empty() && out.screenshot.empty() && !out.validate && !out.balance) {
        *error = "--headless needs --script FILE, --screenshot FILE or --balance LEVELS";
        return false;
    }
    return true;
}

} // namespace qm
