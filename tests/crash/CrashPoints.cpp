// Ends the game at every write of a scripted session (or, with --soak, at random moments with
// SIGKILL), and fills the disk from every write on, starts it again on the same data and checks that nothing was lost: coins and gems are
// either still there or paid for an upgrade that is done or pending with its timer, nothing is
// paid for twice, the stock total is the sum of its items, no level closes, no count goes below
// zero.
//
//   crash_points GAME SCENARIOS WORK [--jobs J] [--soak CYCLES] [--seed S]
//
// Exit 0 when every run kept the invariants, 1 with one line per violation.
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string game, scenarios, work;

// A farm session with a ledger of its own (the restart opens the farm), or the game's.
enum class Ledger { Game, Truck, Crops };

struct Segment {
    const char* name;
    std::vector<std::string> args;
    bool fresh = false;  // starts on a fresh folder rather than where the one before ended
    Ledger ledger = Ledger::Game;
};

// The session: the farm store repaired and upgraded (on its own fresh folder); the truck's two
// trips, one arriving after a restart, one ended for gems (on its own fresh folder); a crop
// bought with a second plot, planted, finished for gems and cut (on its own fresh folder); counter
// upgrades with a restart and the clock moved, an instant finish, then a won level. The last run
// is the restart every check is made after.
std::vector<Segment> session() {
    return {
        {"farm", {"--clock", "2026-03-01T09:00:00", "--scene", "home", "--script", scenarios + "/farm_store_crash.qms"},
         true},
        {"truck", {"--clock", "2026-03-01T09:00:00", "--scene", "home", "--script", scenarios + "/farm_truck_crash.qms"},
         true, Ledger::Truck},
        {"crops", {"--clock", "2026-03-01T09:00:00", "--scene", "home", "--script", scenarios + "/farm_crop_crash.qms"},
         true, Ledger::Crops},
        {"counters", {"--clock", "2026-03-01T09:00:00", "--scene", "market_Upgrade", "--script",
                      scenarios + "/counter_store_upgrade.qms"},
         true},
        {"level", {"--clock", "2026-03-01T09:30:00", "--scene", "market_gameplayD", "--level", "1", "--script",
                   scenarios + "/market_level1_win.qms"}},
    };
}

Segment restartRun(Ledger ledger) {
    // The truck arrives only on the farm; hours later any trip the crash left has its time up.
    if (ledger != Ledger::Game) return {"restart", {"--clock", "2026-03-01T12:00:00", "--scene", "home", "--script", work + "/restart_farm.qms"}};
    return {"restart", {"--clock", "2026-03-01T12:00:00", "--scene", "market_Upgrade", "--script", work + "/restart.qms"}};
}

struct RunResult {
    bool killed = false;
    int exitCode = 0;
};

// Runs one segment on `data`; crashAt > 0 sets the store's crash point, killAfterMs > 0 sends
// SIGKILL after that long.
RunResult run(const Segment& seg, const std::string& data, long crashAt, int killAfterMs, long failFrom = 0,
              const std::string& logFile = "") {
    std::vector<std::string> args = {game,       "--headless", "--data", data, "--settings",
                                     data + "/settings.toml", "--seed", "7"};
    args.insert(args.end(), seg.args.begin(), seg.args.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string crash = "QM_STORE_CRASH_AT=" + std::to_string(crashAt);
    // From the Nth write on, every write fails as on a full disk.
    std::string fail = "QM_STORE_FAIL_AT=" + std::to_string(failFrom) + ":1000000000";
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        int log = logFile.empty() ? null : open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(null, 1);
        dup2(log, 2);
        if (crashAt > 0) putenv(crash.data());
        else unsetenv("QM_STORE_CRASH_AT");
        if (failFrom > 0) putenv(fail.data());
        else unsetenv("QM_STORE_FAIL_AT");
        execv(game.c_str(), argv.data());
        _exit(127);
    }
    RunResult r;
    int status = 0;
    if (killAfterMs > 0) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(killAfterMs);
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= until) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    } else {
        waitpid(pid, &status, 0);
    }
    r.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The saved state as plain values, read without writing to the file.
struct State {
    std::map<std::string, std::string> values;
    std::vector<int> timers;  // notification ids scheduled
    bool has(const std::string& k) const { return values.count(k) != 0; }
    long num(const std::string& k, long def = 0) const {
        auto it = values.find(k);
        return it == values.end() ? def : std::atol(it->second.c_str());
    }
    std::vector<long> array(const std::string& k) const {
        std::vector<long> out;
        auto it = values.find(k);
        if (it == values.end() || it->second.empty()) return out;
        std::stringstream in(it->second);
        std::string piece;
        while (std::getline(in, piece, ',')) out.push_back(std::atol(piece.c_str()));
        return out;
    }
};

std::optional<State> readState(const std::string& data, std::string* why) {
    fs::path path = fs::path(data) / "state.db";
    if (!fs::exists(path)) return State{};
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        *why = "cannot open state.db";
        sqlite3_close(db);
        return std::nullopt;
    }
    State s;
    sqlite3_stmt* st = nullptr;
    bool ok = true;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM state", -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            const unsigned char* v = sqlite3_column_text(st, 1);
            s.values[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] = v ? reinterpret_cast<const char*>(v) : "";
        }
    } else {
        ok = false;  // no table yet: the first start never got that far
    }
    sqlite3_finalize(st);
    if (ok && sqlite3_prepare_v2(db, "SELECT id FROM notifications", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) s.timers.push_back(sqlite3_column_int(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return s;
}

constexpr long kStartCash = 500, kStartGems = 50;
// What the session's counters cost to take from level 1 to 2, and the gems of the instant finish.
const std::map<int, long> kUpgradePrice = {{1, 50}, {7, 60}};
constexpr int kInstantCounter = 7;
constexpr long kInstantGems = 18;
constexpr int kFirstTimerId = 3000;
// The truck's session: the units it starts with in the farm store, and the instant arrival.
constexpr long kTruckUnits = 10;
constexpr long kTruckInstantGems = 3;
constexpr int kTruckTimerId = 1001;
// The crop session: the tomato's price (and its plots'), its harvest, the gems of its instant
// finish two minutes from its end, and a planting time only a finished plot has (09:00 less
// 100 s: the finish puts it the tomato's 120 s before a moment a few seconds past 09:00).
constexpr long kCropPrice = 60, kCropUnits = 3, kCropInstantGems = 4;
const std::string kFinishedBefore = "639079523000000000";

long sum(const std::vector<long>& v) {
    long t = 0;
    for (long x : v) t += x;
    return t;
}

// The truck's ledger: no unit lost or made between the farm store, the truck and the market; a
// load on the truck exactly while a trip is under way with its timer; the instant arrival's gems
// paid only for a trip that arrived.
std::vector<std::string> checkTruck(const State& s) {
    std::vector<std::string> bad;
    long farm = sum(s.array("FarmStoreItemsCount")), truck = sum(s.array("TruckItemsCount")),
         market = sum(s.array("MarketStoreItemsCount"));
    if (farm + truck + market != 0 && farm + truck + market != kTruckUnits)
        bad.push_back(std::to_string(farm) + " units in the farm store, " + std::to_string(truck) + " on the truck and " +
                      std::to_string(market) + " in the market: not the " + std::to_string(kTruckUnits) + " there were");
    bool onTheRoad = s.num("TruckInMarket") == 1;
    bool timer = std::find(s.timers.begin(), s.timers.end(), kTruckTimerId) != s.timers.end();
    if (onTheRoad != (truck > 0)) bad.push_back(onTheRoad ? "a trip under way with nothing on the truck" : "a load on a truck that is not on its way");
    if (onTheRoad != timer) bad.push_back(onTheRoad ? "a trip under way with no timer" : "a truck timer with no trip");
    long spent = kStartGems - s.num("Total_gem", kStartGems);
    if (spent != 0 && spent != kTruckInstantGems) bad.push_back(std::to_string(spent) + " gems spent, not 0 or one instant arrival");
    if (spent == kTruckInstantGems && (onTheRoad || market != kTruckUnits - farm))
        bad.push_back("gems paid for an instant arrival that did not unload");
    return bad;
}

// The crop session's ledger: 60 coins for the tomato and 60 for its second plot, each only with
// what it bought; the instant finish's gems only for the plot it ripened; the harvest in the
// farm store exactly when the plot left the growing list.
std::vector<std::string> checkCrops(const State& s) {
    std::vector<std::string> bad;
    bool bought = s.num("Vegtable1_isBought") == 1;
    long plots = s.num("Vegtable1_baseNo", 1);
    if (plots > 2 || plots < 1) bad.push_back("the tomato has " + std::to_string(plots) + " plots");
    if (plots == 2 && !bought) bad.push_back("a second plot of a tomato never bought");
    long coins = (bought ? kCropPrice : 0) + kCropPrice * (plots - 1);
    if (s.num("Total_cash") != kStartCash - coins)
        bad.push_back(std::to_string(kStartCash - s.num("Total_cash")) + " coins spent for " + std::to_string(coins) + " bought");
    auto farm = s.array("FarmStoreItemsCount");
    long tomatoes = farm.size() > 3 ? farm[3] : 0;
    if (tomatoes != 0 && tomatoes != kCropUnits) bad.push_back(std::to_string(tomatoes) + " tomatoes in the store");
    if (s.num("FarmStoreCurrentCount") != sum(farm)) bad.push_back("the farm store's total is not the sum of its items");
    std::string growing = s.values.count("Vegtable1_StartedBase") ? s.values.at("Vegtable1_StartedBase") : "";
    bool planted = s.num("harvertCrops_achievement") > 0;
    if ((growing == "##1") != (planted && tomatoes == 0))
        bad.push_back("plot 1 " + std::string(growing == "##1" ? "growing" : "not growing") + " with " + std::to_string(tomatoes) +
                      " tomatoes harvested" + (planted ? "" : " and none planted"));
    long spent = kStartGems - s.num("Total_gem", kStartGems);
    // Finished, the plot's planting time lies its whole growth time back: ripe on any later start.
    bool finished = tomatoes == kCropUnits || (growing == "##1" && s.values.count("Vegtable11_StartedTime") &&
                                               s.values.at("Vegtable11_StartedTime") <= kFinishedBefore);
    if (spent != 0 && spent != kCropInstantGems) bad.push_back(std::to_string(spent) + " gems spent, not 0 or one instant finish");
    if (spent == kCropInstantGems && !finished) bad.push_back("gems paid for an instant finish that did not finish");
    if (spent == 0 && tomatoes == kCropUnits) bad.push_back("a tomato cut that was neither finished nor grown");
    return bad;
}

// Violations of the ledger in `s`; `maxEarned` bounds the coins the level may have brought.
std::vector<std::string> check(const State& s, long maxEarned, Ledger ledger = Ledger::Game) {
    std::vector<std::string> bad;
    bool truck = ledger == Ledger::Truck;
    if (ledger == Ledger::Crops) {
        if (s.has("Total_cash")) return checkCrops(s);
        if (!s.values.empty()) bad.push_back("a first start was kept in part (" + std::to_string(s.values.size()) + " keys)");
        return bad;
    }
    if (truck && s.has("Total_cash")) bad = checkTruck(s);
    if (!s.has("Total_cash")) {
        if (!s.values.empty()) bad.push_back("a first start was kept in part (" + std::to_string(s.values.size()) + " keys)");
        return bad;
    }
    std::string list = s.values.count("UpgradingCounterList") ? s.values.at("UpgradingCounterList") : "";
    auto listed = [&](int c) { return list.find("##_" + std::to_string(c) + "_") != std::string::npos; };
    long paid = 0;
    for (int c = 1; c <= 19; ++c) {
        long level = s.num("counter" + std::to_string(c) + "_upgradeNo", 1);
        auto price = kUpgradePrice.find(c);
        if (price == kUpgradePrice.end()) {
            if (level != 1 || listed(c)) bad.push_back("counter " + std::to_string(c) + " changed without being bought");
            continue;
        }
        if (level > 2) bad.push_back("counter " + std::to_string(c) + " upgraded twice");
        if (level >= 2) paid += price->second;
        if (listed(c)) {
            paid += price->second;
            if (level >= 2) bad.push_back("counter " + std::to_string(c) + " paid for again after its upgrade was done");
            if (std::find(s.timers.begin(), s.timers.end(), kFirstTimerId + c) == s.timers.end())
                bad.push_back("counter " + std::to_string(c) + " paid for with no timer");
        }
    }
    long cash = s.num("Total_cash"), gems = s.num("Total_gem");
    long earned = cash + paid - kStartCash;
    if (earned < 0) bad.push_back(std::to_string(-earned) + " coins gone with no upgrade for them");
    if (earned > maxEarned) bad.push_back(std::to_string(earned - maxEarned) + " coins more than the level brought (a free upgrade)");
    auto batch = s.array("levelBatch");
    if (!batch.empty() && batch[0] == 1 && earned != s.num("winCoins_achievement"))
        bad.push_back("the won level's earnings (" + std::to_string(s.num("winCoins_achievement")) + ") are not the coins gained (" +
                      std::to_string(earned) + ")");
    // The farm store: repaired for nothing, then 50 and 100 gems an upgrade, 25 more room each.
    long farmLevel = s.num("FarmStoreUpgradeNo", 0);
    long farmLimit = s.num("FarmStoreLimit", 50);
    long farmGems = farmLevel >= 2 ? 50 + (farmLevel >= 3 ? 100 : 0) : 0;
    if (farmLevel > 2) bad.push_back("the farm store upgraded twice");
    if (farmLimit != 50 + 25 * std::max(0L, farmLevel - 1))
        bad.push_back("farm store at level " + std::to_string(farmLevel) + " holds " + std::to_string(farmLimit));
    long spent = kStartGems - gems - farmGems;
    bool instantDone = s.num("counter" + std::to_string(kInstantCounter) + "_upgradeNo", 1) >= 2 && !listed(kInstantCounter);
    if (!truck && spent != 0 && spent != kInstantGems) bad.push_back(std::to_string(spent) + " gems spent, not 0 or one instant finish");
    if (!truck && spent == kInstantGems && !instantDone) bad.push_back("gems spent on an instant finish that did not finish");
    if (cash < 0 || gems < 0) bad.push_back("negative coins or gems");
    auto stock = s.array("MarketStoreItemsCount");
    long sum = 0;
    for (long v : stock) {
        if (v < 0) bad.push_back("a negative stock count");
        sum += v;
    }
    if (s.has("MarketStoreCurrentCount") && s.num("MarketStoreCurrentCount") != sum)
        bad.push_back("stock total " + std::to_string(s.num("MarketStoreCurrentCount")) + " is not the sum of its items " +
                      std::to_string(sum));
    auto detail = s.array("levelDetail");
    // Written the first time a level is played; from then on level 1 stays open.
    if (s.has("levelDetail") && (detail.empty() || detail[0] != 1)) bad.push_back("level 1 is not open");
    if (!batch.empty() && batch[0] == 1 && (detail.size() < 2 || detail[1] != 1)) bad.push_back("level 1 won but level 2 not opened");
    return bad;
}

std::mutex outMutex;
std::atomic<int> violations{0};

void report(const std::string& where, const std::vector<std::string>& bad) {
    if (bad.empty()) return;
    std::lock_guard<std::mutex> lock(outMutex);
    for (auto& b : bad) std::printf("VIOLATION %s: %s\n", where.c_str(), b.c_str());
    violations += int(bad.size());
}

// Copies a finished data folder (closed cleanly, so the files are whole).
void copyData(const std::string& from, const std::string& to) {
    fs::remove_all(to);
    fs::create_directories(to);
    if (fs::exists(from))
        for (auto& e : fs::directory_iterator(from)) fs::copy(e.path(), fs::path(to) / e.path().filename());
}

// Checks the state as the crash left it and again after the game started on it once more.
void checkAfterCrash(const std::string& where, const std::string& data, long maxEarned, Ledger ledger) {
    bool truck = ledger == Ledger::Truck;
    std::string why;
    auto s = readState(data, &why);
    if (!s) return report(where, {why});
    report(where + " (as left)", check(*s, maxEarned, ledger));
    RunResult r = run(restartRun(ledger), data, 0, 0);
    if (r.killed || r.exitCode == 127) return report(where, {"the game did not start again"});
    s = readState(data, &why);
    if (!s) return report(where, {why});
    report(where + " (after a restart)", check(*s, maxEarned, ledger));
    // The restart on the farm ends any trip the crash left: nothing stays on the road.
    if (truck && s->num("TruckInMarket") == 1) report(where + " (after a restart)", {"the trip never arrived"});
}

template <class F> void parallel(int jobs, long count, F task) {
    std::atomic<long> next{0};
    std::vector<std::thread> pool;
    for (int j = 0; j < jobs; ++j)
        pool.emplace_back([&] {
            for (long i; (i = next++) < count;) task(i);
        });
    for (auto& t : pool) t.join();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: crash_points GAME SCENARIOS WORK [--jobs J] [--soak CYCLES] [--seed S]\n");
        return 2;
    }
    game = argv[1];
    scenarios = argv[2];
    work = fs::absolute(argv[3]).string();
    int jobs = 4;
    long soak = 0;
    unsigned seed = 1;
    for (int i = 4; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--jobs") jobs = std::max(1, std::atoi(argv[i + 1]));
        else if (a == "--soak") soak = std::atol(argv[i + 1]);
        else if (a == "--seed") seed = unsigned(std::atol(argv[i + 1]));
    }
    fs::remove_all(work);
    fs::create_directories(work);
    std::ofstream(work + "/restart.qms") << "# The game started again on what a crash left: due upgrades finish.\nwait 2\n";
    std::ofstream(work + "/restart_farm.qms") << "# The farm started again on what a crash left: a due trip arrives.\nwait 2\n";

    // The session without a crash: where each segment starts from and what the level brings.
    auto segs = session();
    std::vector<std::string> before;
    for (size_t k = 0; k < segs.size(); ++k) {
        std::string dir = work + "/ref" + std::to_string(k);
        std::string from = segs[k].fresh ? "" : work + "/ref" + std::to_string(k - 1);
        copyData(from, dir);
        before.push_back(from);
        RunResult r = run(segs[k], dir, 0, 0);
        // 1 is a script expectation that assumed a fresh folder (the coins after the level).
        if (r.killed || (r.exitCode != 0 && r.exitCode != 1)) {
            std::printf("the session's %s run fails without a crash (exit %d)\n", segs[k].name, r.exitCode);
            return 1;
        }
    }
    std::string why;
    auto last = readState(work + "/ref" + std::to_string(segs.size() - 1), &why);
    if (!last) return std::printf("%s\n", why.c_str()), 1;
    long paidRef = 0;
    for (auto& [c, p] : kUpgradePrice) paidRef += p * (last->num("counter" + std::to_string(c) + "_upgradeNo", 1) - 1);
    const long earnedRef = last->num("Total_cash") + paidRef - kStartCash;
    report("the session without a crash", check(*last, earnedRef));
    for (size_t k = 0; k < segs.size(); ++k) {
        if (segs[k].ledger == Ledger::Crops) {
            auto cropEnd = readState(work + "/ref" + std::to_string(k), &why);
            if (!cropEnd) return std::printf("%s\n", why.c_str()), 1;
            report("the crop session without a crash", check(*cropEnd, earnedRef, Ledger::Crops));
            if (cropEnd->array("FarmStoreItemsCount").size() < 4 || cropEnd->array("FarmStoreItemsCount")[3] != kCropUnits) {
                std::printf("the crop session did not harvest its tomatoes\n");
                return 1;
            }
        }
        if (segs[k].ledger != Ledger::Truck) continue;
        auto truckEnd = readState(work + "/ref" + std::to_string(k), &why);
        if (!truckEnd) return std::printf("%s\n", why.c_str()), 1;
        report("the truck's session without a crash", check(*truckEnd, earnedRef, Ledger::Truck));
        if (sum(truckEnd->array("MarketStoreItemsCount")) != kTruckUnits / 2 || truckEnd->num("Total_gem") != kStartGems - kTruckInstantGems) {
            std::printf("the truck's session did not deliver both trips\n");
            return 1;
        }
    }
    if (earnedRef <= 0 || last->array("levelBatch").empty() || last->array("levelBatch")[0] != 1) {
        std::printf("the session did not win its level\n");
        return 1;
    }

    if (soak > 0) {
        // Killed at a random moment of a random segment, every cycle on a fresh copy.
        std::atomic<long> killedRuns{0};
        parallel(jobs, soak, [&](long i) {
            std::mt19937 gen(seed + unsigned(i));
            size_t k = std::uniform_int_distribution<size_t>(0, segs.size() - 1)(gen);
            int ms = std::uniform_int_distribution<int>(1, 120)(gen);
            std::string dir = work + "/soak" + std::to_string(i % (jobs * 4));
            copyData(before[k], dir);
            RunResult r = run(segs[k], dir, 0, ms);
            if (r.killed) ++killedRuns;
            checkAfterCrash("cycle " + std::to_string(i) + " (" + segs[k].name + ", " + std::to_string(ms) + " ms)", dir, earnedRef,
                            segs[k].ledger);
            fs::remove_all(dir);
        });
        std::printf("soak: %ld cycles, %ld killed mid-run, %d violations\n", soak, killedRuns.load(), violations.load());
        return violations ? 1 : 0;
    }

    // Every write of every segment, until a segment runs to its end.
    long points = 0, fullRuns = 0;
    for (size_t k = 0; k < segs.size(); ++k) {
        std::atomic<long> endAt{-1};
        for (long base = 1; endAt < 0; base += 64) {
            parallel(jobs, 64, [&](long i) {
                long n = base + i;
                std::string dir = work + "/crash" + std::to_string(k) + "-" + std::to_string(n);
                copyData(before[k], dir);
                RunResult r = run(segs[k], dir, n, 0);
                if (!r.killed) {
                    long seen = endAt.load();
                    while ((seen < 0 || n < seen) && !endAt.compare_exchange_weak(seen, n)) {
                    }
                } else {
                    checkAfterCrash(std::string(segs[k].name) + " write " + std::to_string(n), dir, earnedRef, segs[k].ledger);
                }
                fs::remove_all(dir);
            });
        }
        std::printf("%s: %ld crash points\n", segs[k].name, endAt - 1);
        points += endAt - 1;
        // The disk full from each of those writes on: nothing lost, and the game says so.
        parallel(jobs, endAt - 1, [&](long i) {
            long n = i + 1;
            std::string dir = work + "/full" + std::to_string(k) + "-" + std::to_string(n);
            std::string log = dir + ".log";
            copyData(before[k], dir);
            RunResult r = run(segs[k], dir, 0, 0, n, log);
            std::ifstream in(log);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::string where = std::string(segs[k].name) + " disk full from write " + std::to_string(n);
            if (r.killed || r.exitCode > 2) report(where, {"the game did not end by itself (exit " + std::to_string(r.exitCode) + ")"});
            if (text.find("Not enough space to save your progress") == std::string::npos)
                report(where, {"the player is not told that saving fails"});
            checkAfterCrash(where, dir, earnedRef, segs[k].ledger);
            fs::remove_all(dir);
            fs::remove(log);
        });
        fullRuns += endAt - 1;
    }
    std::printf("%ld crash points, %ld disk-full runs, %d violations\n", points, fullRuns, violations.load());
    return violations ? 1 : 0;
}
