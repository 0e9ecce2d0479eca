/*
 * Plays market levels repeatedly with the market bot and reports win rate, average earnings and
 * stalled runs for each level, then draws a bar chart. For each run, playOnce writes a fresh state
 * into a temporary directory with prepareLevelState, starts a game on it, and ticks game and bot
 * until the level ends or longestLevelSeconds plus some slack has passed. maxLevelEarnings works
 * out the most a level's row can pay, which runBalance compares with the coin target. drawChart
 * renders the collected rates in an engine of its own.
 */
#include "app/BalanceReport.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>
#include <filesystem>
#include <vector>

#include <unistd.h>

#include "app/DesktopPlatform.h"
#include "app/MarketAutopilot.h"
#include "engine/Log.h"
#include "market/CustomerGeneration.h"
#include "market/MarketLevelState.h"
#include "market/Market_DataHandler.h"
#include "market/countersDetail.h"
#include "market/customerHandler.h"
#include "progression/LevelTargetType.h"
#include "progression/MarketLevelTable.h"
#include "platform/StateHelpers.h"
#include "platform/desktop/SqliteStore.h"
#include "progression/ItemUnlock.h"
#include "render/Screenshot.h"
#include "state/ItemStock.h"
#include "state/StateKeys.h"

namespace qm {

namespace fs = std::filesystem;

namespace {

constexpr double kStartSeconds = 3;      // the target prompt before play
constexpr int kFullStockPerItem = 60;

struct RunResult {
    bool started = false, played = false, won = false, stalled = false;
    uint64_t seed = 0;
    int earnings = 0, served = 0, taps = 0;
};

} // namespace

// Gives the time after which playOnce may call a run stalled, so it must err on the long side.
// Without a clock the customers are counted strictly one after another: 10 customers cost ten full
// stays.
double longestLevelSeconds(const MarketLevelRow& row) {
    if (LevelTargetType::hasClock(row.targetType)) return kStartSeconds + row.time + Market_DataHandler::kExtraSeconds;
    // No clock: customers coming at the longest gap, each waiting out all the patience it can have.
    const double stay = CustomerGeneration::kLongestGap + 0.5 + customerHandler::kPatienceSeconds * customerHandler::kMaxPatience;
    return kStartSeconds + row.customers * stay;
}

// Pairs the largest orders with the dearest planned units and gives every unit the full patience
// bonus. With 2, 1 and 1 orders of one, two and three entries and 3 customers, the sorted list 3,
// 2, 1, 1 is cut to 3, 2, 1, so 6 units are wanted.
int maxLevelEarnings(const MarketLevelRow& row) {
    // The units the customers can take: the largest order entries they may draw, against the plan.
    std::vector<int> orders;
    orders.insert(orders.end(), size_t(std::max(0, row.withOrder1)), 1);
    orders.insert(orders.end(), size_t(std::max(0, row.withOrder2)), 2);
    orders.insert(orders.end(), size_t(std::max(0, row.withOrder3)), 3);
    std::sort(orders.begin(), orders.end(), std::greater<>());
    orders.resize(std::min(orders.size(), size_t(std::max(0, row.customers))));
    const int wanted = std::accumulate(orders.begin(), orders.end(), 0);
    std::vector<int> prices;  // the plan's units, dearest first
    for (const LevelItemUnits& u : row.asked)
        if (u.item >= 1 && u.item <= 15)
            prices.insert(prices.end(), size_t(std::max(0, u.units)), countersDetail::unitPrice(u.item, false));
    std::sort(prices.begin(), prices.end(), std::greater<>());
    // Both sides limit the sale: 6 units wanted against 4 planned leaves 4 prices to add up.
    prices.resize(std::min(prices.size(), size_t(wanted)));
    const int full = customerHandler::patienceBonus(customerHandler::kMaxPatience);
    int round = 0;
    for (int p : prices) round += p + full;
    // The customer check also guards the division below against zero.
    if (row.targetType != LevelTargetType::kCoinsAndTime || row.customers <= 0) return round;
    // A coins-against-the-clock level sends its customers round again while the clock runs: as many as can come
    // at the quickest pace the sending keeps.
    const int come = std::max(row.customers, int((row.time + Market_DataHandler::kExtraSeconds) / CustomerGeneration::kShortestGap));
    // Multiplying first keeps the fraction, and 64 bits keep the product from overflowing: a round
    // worth 105 with 10 customers planned and 25 able to come gives 2625 / 10, so 262.
    return int(int64_t(round) * come / row.customers);
}

// Writes the save a run starts from, and fails only when the store cannot be opened. The level
// must lie within 1 to kLevelCount, because the first loop indexes the array without a check.
bool prepareLevelState(const std::string& dataDir, int level, const BalanceOptions& o, std::string* error) {
    auto store = SqliteStore::open(dataDir + "/state.db", error);
    if (!store) return false;
    std::vector<int> open(kLevelCount, 0);
    for (int l = 0; l < level; ++l) open[size_t(l)] = 1;
    setIntArray(*store, keys::levelDetail, open);
    // All badges start at 0, since playOnce reads this level's entry after the run as the sign of
    // a win.
    setIntArray(*store, keys::levelBatch, std::vector<int>(kLevelCount, 0));
    store->setInt(keys::isTutorial_MarketActive, 0);
    store->setText(keys::privacyPolicy, "true");
    std::vector<int> stock(kItemCount, 0);
    for (int item = 1; item <= kItemCount; ++item) {
        bool unlocked = itemUnlockLevel(item) <= level;
        store->setInt(keys::counterBought(item), unlocked ? 1 : 0);
        // Items count from 1 and slots from 0, so item 3 fills slot 2. A locked item keeps 0 even
        // with full stock.
        if (unlocked && o.fullStock) stock[size_t(item - 1)] = kFullStockPerItem;
    }
    ItemStock::marketStore.write(*store, stock);
    for (int n = 1; n <= kCounterCount; ++n) store->setInt(keys::counterUpgradeNo(n), o.upgrades);
    store->setInt(keys::cart_upgradeNo, o.upgrades);
    return true;
}

// Data and settings both go under the given directory, which keeps a run apart from the player's
// own save.
GameOptions throwawayRunOptions(const std::string& dataDir) {
    GameOptions opt;
    opt.dataDir = dataDir;
    opt.settingsFile = dataDir + "/settings.toml";
    return opt;
}

namespace {

// Plays one level once. A failure before play returns with started false, which runBalance counts;
// a run that started ends as either played or stalled.
RunResult playOnce(int level, int run, const BalanceOptions& o) {
    RunResult r;
    const MarketLevelRow* row = marketLevelRow(level);
    // mkdtemp writes the directory's name over the X's, so this has to be a writable array.
    char tmpl[] = "/tmp/quillmead-balance-XXXXXX";
    if (!mkdtemp(tmpl)) return r;
    std::string dir = tmpl;
    std::string why;
    if (prepareLevelState(dir, level, o, &why)) {
        GameOptions opt = throwawayRunOptions(dir);
        opt.assetDir = o.assetDir;
        // The seed follows from level and run, so a reported stall can be played again: level 12,
        // run 3 gives 12004. Seeds of neighbouring levels stay apart up to 1000 runs a level.
        opt.seed = r.seed = uint64_t(level) * 1000 + uint64_t(run) + 1;
        opt.scene = "market_gameplayD";
        opt.level = level;
        // A fixed starting date keeps the day of the test out of the results.
        ManualClock clock(ticksFromCivil({2026, 3, 1, 9, 0, 0}));
        {
            if (auto started = startDesktopGame(opt, clock, &why)) {
                Game& game = *started;
                r.started = true;
                MarketAutopilot pilot(game.engine());
                auto& state = MarketLevelState::current();
                // A run still going this long has stalled: it is cut and reported.
                long limit = long((longestLevelSeconds(*row) + o.stallSlack) / Engine::kTick);
                // The level's values are reset by the scene as it starts, so look after a tick.
                for (long t = 0; t < limit; ++t) {
                    game.tick();
                    // The bot looks after the tick, so it acts on the state that tick left behind.
                    pilot.step();
                    if (state.isLevelOver) break;
                }
                r.played = state.isLevelOver;
                r.stalled = !r.played;
                r.earnings = state.levelCurrentEarnings;
                r.served = state.currentServeCustomer;
                r.taps = pilot.taps();
                auto badges = getIntArray(game.store(), keys::levelBatch);
                // Levels count from 1, so level 5 is entry 4; the size check covers a stored list
                // that is shorter.
                r.won = size_t(level) <= badges.size() && badges[size_t(level - 1)] == 1;
            } else {
                logError("balance run did not start: " + why);
            }
        }
    } else {
        logError("balance state not prepared: " + why);
    }
    std::error_code ec;
    // The game has left its scope by now, so its directory can go. The error code overload keeps a
    // failed removal from throwing away the result.
    fs::remove_all(dir, ec);
    return r;
}

// Win rate by level as bars, drawn by the game's own renderer.
bool drawChart(const std::vector<std::pair<int, double>>& rates, const BalanceOptions& o, std::string* error) {
    // The chart needs only nodes and a renderer, so it uses a bare engine with no game in it.
    Engine eng(o.assetDir.empty() ? Game::findAssetDir() : o.assetDir, 1);
    if (!eng.loadAssets(error)) return false;
    Node* ui = eng.createNode("UI Root");
    auto rect = [&](Node* parent, const char* name, Vec2 pos, Vec2 size, Color c) {
        Node* n = eng.createNode(name, parent);
        n->transform.pos = {pos.x, pos.y, 0};
        SpritePart s;
        s.shape = "rect";
        s.size = size;
        s.color = c;
        n->sprite = s;
        return n;
    };
    auto text = [&](const std::string& t, Vec2 pos, float size) {
        Node* n = eng.createNode("label", ui);
        n->transform.pos = {pos.x, pos.y, 0};
        LabelPart l;
        l.text = t;
        l.size = size;
        l.color = {0.15f, 0.15f, 0.2f, 1};
        n->label = l;
    };
    rect(ui, "bg", {0, 0}, {720, 1280}, {0.98f, 0.96f, 0.9f, 1});
    text("Win rate by level", {0, 560}, 40);
    text(std::string(o.fullStock ? "full stock" : "empty stock") + ", upgrades " + std::to_string(o.upgrades) +
             ", " + std::to_string(o.runs) + " runs each",
         {0, 510}, 24);
    const float left = -320, width = 640, base = -460, height = 900;
    rect(ui, "axis", {0, base - 2}, {width, 4}, {0.3f, 0.3f, 0.3f, 1});
    rect(ui, "half", {0, base + height / 2}, {width, 2}, {0.7f, 0.7f, 0.7f, 1});
    text("50%", {left + width - 30, base + height / 2 + 16}, 18);
    text("100%", {left + width - 34, base + height + 16}, 18);
    // Each level gets an equal share of the width: 20 levels give slots of 32, with bars 25.6 wide
    // and the first centred at -304. The lower bound of 1 avoids dividing by zero.
    float slot = width / float(std::max<size_t>(1, rates.size()));
    for (size_t i = 0; i < rates.size(); ++i) {
        // A level with no wins still gets a bar 2 high, so it does not look left out. A rate of
        // 0.5 gives 450, whose top meets the 50% line at -10.
        float h = std::max(2.f, float(rates[i].second) * height);
        // Green from 80% wins, amber from 40%, red below.
        Color c = rates[i].second >= 0.8 ? Color{0.3f, 0.7f, 0.35f, 1}
                  : rates[i].second >= 0.4 ? Color{0.95f, 0.7f, 0.2f, 1}
                                           : Color{0.85f, 0.3f, 0.25f, 1};
        rect(ui, "bar", {left + slot * (float(i) + 0.5f), base + h / 2}, {std::max(2.f, slot * 0.8f), h}, c);
        // Beyond 20 levels the numbers would crowd, so only the first and the multiples of ten are
        // written.
        if (rates.size() <= 20 || rates[i].first % 10 == 0 || i == 0)
            text(std::to_string(rates[i].first), {left + slot * (float(i) + 0.5f), base - 24}, 18);
    }
    return saveScreenshot(eng, o.chartFile, error);
}

} // namespace

// Accepts a single level or a range, and leaves first and last untouched on failure. "5" reads one
// field and becomes 5 to 5, "3-7" reads three; "3-7x" fills the fourth field and is refused, as is
// "5-" with two.
bool parseLevelRange(const std::string& text, int& first, int& last) {
    int a = 0, b = 0;
    char dash = 0, extra = 0;
    int n = std::sscanf(text.c_str(), "%d%c%d%c", &a, &dash, &b, &extra);
    if (n == 1) b = a;
    else if (n != 3 || dash != '-') return false;
    if (a < 1 || b > kLevelCount || a > b) return false;
    first = a;
    last = b;
    return true;
}

// Needs a range that parseLevelRange would accept, since the level rows are used without a null
// check. Returns 1 when the chart could not be written or some run did not start, otherwise 0.
int runBalance(const BalanceOptions& o, std::ostream& out) {
    Log::setMinLevel(LogLevel::Error);
    std::vector<std::pair<int, double>> rates;
    int notStarted = 0, wonOnce = 0, unreachable = 0;
    for (int level = o.first; level <= o.last; ++level) {
        const MarketLevelRow* row = marketLevelRow(level);
        int wins = 0;
        double earnings = 0, served = 0;
        std::vector<uint64_t> stalled;
        for (int run = 0; run < o.runs; ++run) {
            RunResult r = playOnce(level, run, o);
            if (!r.started) ++notStarted;
            if (r.stalled) stalled.push_back(r.seed);
            wins += r.won;
            earnings += r.earnings;
            served += r.served;
        }
        // Averages divide by the runs asked for, so a run that did not start counts as a loss with
        // no earnings; at least 1 keeps zero runs from dividing by zero.
        double n = std::max(1, o.runs);
        double rate = double(wins) / n;
        rates.emplace_back(level, rate);
        const int most = maxLevelEarnings(*row);
        const bool coins = !LevelTargetType::wonByCustomers(row->targetType);
        // Levels won by customers served have no coin target to compare, so they are not counted
        // as unreachable.
        const bool beyond = coins && row->target > most;
        wonOnce += wins > 0;
        unreachable += beyond;
        std::string target = coins ? std::to_string(row->target) : "-";
        char line[200];
        std::snprintf(line, sizeof line, "level %2d  type %d  win %3.0f%%  earnings %6.1f/%s  max %4d  served %4.1f/%d%s",
                      level, row->targetType, rate * 100, earnings / n, target.c_str(), most, served / n, row->customers,
                      beyond ? "  unreachable" : "");
        out << line;
        for (uint64_t seed : stalled) out << "  stalled (seed " << seed << ")";
        out << "\n";
        // Flushed after each level, so a long report can be followed as it grows.
        out.flush();
    }
    const int levels = o.last - o.first + 1;
    out << "won at least once: " << wonOnce << " of " << levels << " levels; unreachable: " << unreachable << "\n";
    std::string why;
    if (!drawChart(rates, o, &why)) {
        out << "chart not written: " << why << "\n";
        return 1;
    }
    out << "chart: " << o.chartFile << "\n";
    return notStarted ? 1 : 0;
}

} // namespace qm
