/*
 * Checks the routes carts and customers walk between market counters, as lists of waypoints. Floor
 * builds the layout by hand, and the route builders turn a pair of counters, the crossing grid and
 * the named points into a route. Some tests compare exact names; others run every pair through
 * checkRoute, which holds routes to general rules. Further tests drive the holders, which store a
 * route and rewind the walker, first with a fake player and then wired from a generated scene
 * file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "TestAssets.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "market/MarketComponents.h"
#include "market/rowAndColWaypoint.h"
#include "market/wayPoint.h"
#include "market/wayPointHolder.h"
#include "market/wayPointHolderCustomer.h"

using namespace qm;

namespace {

// The market floor as the scene lays it out: 4 rows x 4 columns, crossings shared by the row
// and column arrays, counters by cell, the named service points.
struct Floor {
    // Owns the waypoints by name; the maps below it are keyed by the raw pointers, which stay
    // valid as long as the Floor does.
    std::map<std::string, std::unique_ptr<wayPoint>> points;
    std::map<const wayPoint*, std::string> names;
    std::map<const wayPoint*, std::pair<int, int>> crossingCell;
    std::vector<std::unique_ptr<Node>> objects;
    std::map<int, CounterRouting> counters;
    rowAndColWaypoint rcw;
    PlayerWaypoints player;
    CustomerWaypoints customer;

    wayPoint* wp(const std::string& n) {
        std::string name = "waypoint " + n;
        auto& slot = points[name];
        if (!slot) {
            slot = std::make_unique<wayPoint>();
            names[slot.get()] = name;
        }
        return slot.get();
    }
    wayPoint* wp(int n) { return wp(std::to_string(n)); }

    // Adds a counter to the floor. The reference stays good while more counters are added, because
    // a std::map does not move its entries, and tests rely on that. Without a kind the counter
    // takes its object's name, such as counter7.
    CounterRouting& counter(int no, int row, int col, wayPoint* stop, std::string kind = {}) {
        objects.push_back(std::make_unique<Node>("counter" + std::to_string(no)));
        CounterRouting& c = counters[no];
        c.counterObject = objects.back().get();
        c.myCounterName = kind.empty() ? c.counterObject->name : kind;
        c.row_No = row;
        c.col_no = col;
        c.myWaypoint = stop;
        return c;
    }

    Floor() {
        static const int firstCrossing[4] = {4, 11, 22, 27};
        for (int r = 1; r <= 4; ++r)
            for (int c = 1; c <= 4; ++c) {
                // Row 2, column 3 is 11 + 3 - 1 = waypoint 13. The same pointer goes into the row
                // and the column array, so a crossing can be recognised from either side.
                wayPoint* x = wp(firstCrossing[r - 1] + c - 1);
                rcw.grid.rows[size_t(r - 1)].push_back(x);
                rcw.grid.cols[size_t(c - 1)].push_back(x);
                crossingCell[x] = {r, c};
            }
        // Service counters have a path besides their stop. The store's runs 1, 3, and a cart walks
        // it in backwards and out forwards: 3, 1, 1, 3.
        counter(17, 1, 1, wp(1), "store").myWaypointArray = {wp(1), wp(3)};
        counter(16, 1, 4, wp(8), "reception").myWaypointArray = {wp(8), wp(10)};
        counter(18, 1, 2, wp(19), "basket").myWaypointArray = {wp(21), wp(20)};
        counter(19, 1, 2, wp(18), "grassMachine").counterObject->addChild(std::make_unique<Node>("upgrade1img"));
        counter(20, 1, 4, wp(51));
        counter(1, 1, 3, wp(15));
        counter(7, 1, 3, wp(16));
        // Indexed by column: for column 3, counter 4 stops at waypoint 33 and counter 9 at
        // waypoint 37.
        const int row2[] = {2, 3, 4, 5}, row3[] = {6, 8, 9, 10};
        for (int c = 1; c <= 4; ++c) {
            counter(row2[c - 1], 2, c, wp(30 + c));
            counter(row3[c - 1], 3, c, wp(34 + c));
        }
        counter(11, 4, 1, wp(39));
        counter(12, 4, 2, wp(42));
        counter(13, 4, 3, wp(44));
        counter(14, 4, 3, wp(45));
        counter(15, 4, 4, wp(46));

        // Both sets are filled by position, so the order here must follow the order in which their
        // members are declared.
        player = {wp(2), wp(41), wp("39_2"), wp(17), wp(40), wp(17), wp(40)};
        customer = {wp(43), wp(26), wp(9), wp(47), wp(48), wp(49), wp(50), wp(51)};
    }

    std::vector<std::string> namesOf(const Route& r) const {
        std::vector<std::string> out;
        // The prefix is nine characters long. A waypoint not entered in names makes at() throw, so
        // a test that brings its own points must enter them first.
        for (const wayPoint* w : r) out.push_back(w ? names.at(w).substr(9) : "<null>");  // drop "waypoint "
        return out;
    }
    // Built anew on each call, so a change a test makes to the grid or the named points counts in
    // the next route.
    PlayerRoutes playerRoutes() const { return PlayerRoutes(rcw.grid, player); }
    CustomerRoutes customerRoutes() const { return CustomerRoutes(rcw.grid, customer); }
};

using Names = std::vector<std::string>;

struct RouteCase {
    const char* what;
    // In the tests from the start, `from` holds the destination and `to` is unused.
    int from, to;
    Names expected;
};

// Counter 4 is in row 2, column 3 and counter 2 in row 2, column 1. The cart leaves stop 33, walks
// crossings 12 and 11 and ends at stop 31; crossing 13 of its own column is not walked. The other
// way it walks 11 and 12 and turns in to 33 without touching 13.
TEST(PlayerRoute, BetweenCounters) {
    const RouteCase cases[] = {
        {"row 2 right to left", 4, 2, {"33", "12", "11", "31"}},
        {"row 2 left to right stops short of the target's column", 2, 4, {"31", "11", "12", "33"}},
        {"same row to the baskets runs up to its column", 17, 18, {"2", "4", "5", "19", "20", "21"}},
        {"same row to the station stops short", 17, 19, {"2", "4", "18"}},
        {"crossing shared by row and column is walked once", 4, 8, {"33", "12", "23", "36"}},
        {"to the reception: along the row, down the last aisle, in by its path", 6, 16,
         {"35", "22", "23", "24", "25", "14", "7", "10", "8"}},
        {"out of the reception by its path, into the store and back out", 16, 17,
         {"8", "10", "6", "5", "4", "3", "1", "1", "3"}},
        {"out of the baskets round the stand", 18, 1, {"41", "39_2", "17", "5", "15"}},
        {"baskets to itself", 18, 18, {"19", "19", "20", "21"}},
        {"up a column to the back row", 1, 15, {"15", "6", "7", "14", "25", "30", "46"}},
    };
    for (const auto& c : cases) {
        // A fresh floor for each case, since a route can change the counters it is given, as the
        // returned basket shows.
        Floor f;
        bool dropping = false;
        LogCapture log;
        // Indexing the map with a number the floor lacks would add an empty counter, so the cases
        // must use existing numbers.
        Route r = f.playerRoutes().between(f.counters[c.from], f.counters[c.to], dropping);
        EXPECT_EQ(f.namesOf(r), c.expected) << c.what;
        EXPECT_FALSE(log.contains("Waypoint is missed")) << c.what;
    }
}

// From counter 5 the cart walks row 2 back to column 1, goes up to crossing 4 and enters by 41 and
// 40, not by the usual 19, 20, 21. The call also clears the flag and puts the basket counter back
// into column 2, where the floor had it.
TEST(PlayerRoute, BringingABasketBackEntersFromTheReturnedSide) {
    Floor f;
    CounterRouting& baskets = f.counters[18];
    baskets.row_No = 1;  // as the counter sets it when the cart collects a dropped basket
    baskets.col_no = 1;
    bool dropping = true;
    Route r = f.playerRoutes().between(f.counters[5], baskets, dropping);
    EXPECT_EQ(f.namesOf(r), (Names{"34", "13", "12", "11", "4", "41", "40"}));
    EXPECT_FALSE(dropping);
    EXPECT_EQ(baskets.row_No, 1);
    EXPECT_EQ(baskets.col_no, 2);
}

TEST(PlayerRoute, FromTheStart) {
    Floor f;
    // The destination's stop is the start point itself, so no crossing may be added and the route
    // is just 17, 17.
    CounterRouting& parked = f.counter(99, 1, 2, f.wp(17));  // a counter standing on start point A
    const RouteCase cases[] = {
        {"baskets: via start point B", 18, 0, {"19", "40", "19", "20", "21"}},
        {"front row, third column", 1, 0, {"17", "17", "5", "15"}},
        {"second column needs no row walk", 8, 0, {"17", "17", "5", "12", "23", "36"}},
        {"first column", 2, 0, {"17", "17", "4", "11", "31"}},
        {"last column, back", 10, 0, {"17", "17", "5", "6", "7", "14", "25", "38"}},
        {"reception", 16, 0, {"17", "17", "5", "6", "10", "8"}},
        {"store: in and out", 17, 0, {"17", "17", "4", "3", "1", "1", "3"}},
    };
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_EQ(f.namesOf(f.playerRoutes().fromStart(f.counters[c.from])), c.expected) << c.what;
        EXPECT_FALSE(log.contains("Waypoint is missed")) << c.what;
    }
    EXPECT_EQ(f.namesOf(f.playerRoutes().fromStart(parked)), (Names{"17", "17"}));
}

TEST(PlayerRoute, MovedStopsGoBackToWhereTheSceneHadThem) {
    Floor f;
    // These stops need real nodes, because the test is about the node's position; the floor's own
    // waypoints have none.
    Node fromNode("waypoint 33"), toNode("waypoint 31");
    auto* from = static_cast<wayPoint*>(fromNode.addComponent(std::make_unique<wayPoint>()));
    auto* to = static_cast<wayPoint*>(toNode.addComponent(std::make_unique<wayPoint>()));
    from->initialPos = {1.6f, -1.8f, 0};
    to->initialPos = {-2.4f, -1.8f, 0};
    fromNode.transform.pos = {1.6f, -2.0f, 0};  // nudged 0.2 down by the last route
    toNode.transform.pos = {0, 0, 0};
    // Entered by hand so that namesOf can name them.
    f.names[from] = "waypoint 33";
    f.names[to] = "waypoint 31";
    f.counters[4].myWaypoint = from;
    f.counters[2].myWaypoint = to;
    bool dropping = false;
    // Building the route moves both nodes back to initialPos: the first from y -2.0 to -1.8, the
    // second from the origin to (-2.4, -1.8). The waypoints on the route follow from the counters'
    // cells, so the moved nodes do not alter them.
    Route r = f.playerRoutes().between(f.counters[4], f.counters[2], dropping);
    EXPECT_EQ(f.namesOf(r), (Names{"33", "12", "11", "31"}));
    EXPECT_EQ(fromNode.transform.pos, from->initialPos);
    EXPECT_EQ(toNode.transform.pos, to->initialPos);
}

// Customers use other service points than carts. Out of the reception they walk 48 to 51 whatever
// the destination, here the baskets. From counter 5 to counter 12 they follow row 2 to column 2,
// go down through 23 and 28 and end at stop 42.
TEST(CustomerRoute, BetweenCounters) {
    const RouteCase cases[] = {
        {"leaving the reception walks only the exit", 16, 18, {"48", "49", "50", "51"}},
        {"leaving the baskets", 18, 1, {"43", "43", "26", "5", "15"}},
        {"into the reception", 1, 16, {"15", "6", "9", "47", "48"}},
        {"to the exit: right up to its column", 1, 20, {"15", "6", "7", "51"}},
        {"to the exit from the back", 9, 20, {"37", "24", "25", "14", "7", "51"}},
        {"back to the baskets", 1, 18, {"15", "5", "19"}},
        {"between item counters", 5, 12, {"34", "13", "12", "23", "28", "42"}},
    };
    for (const auto& c : cases) {
        Floor f;
        LogCapture log;
        EXPECT_EQ(f.namesOf(f.customerRoutes().between(f.counters[c.from], f.counters[c.to])), c.expected) << c.what;
        EXPECT_FALSE(log.contains("Waypoint is missed")) << c.what;
    }
}

// Where a route into `to` must end.
const wayPoint* entryPoint(const CounterRouting& to, bool customer, const Floor& f) {
    if (customer) return to.kind() == CounterRouting::Kind::Reception ? f.customer.waypoint48 : to.myWaypoint;
    // Basket and reception paths are walked from back to front, so the route ends on the front
    // element: the basket path 21, 20 ends at 21. The store's is walked in and out again and ends
    // on its back element, waypoint 3.
    switch (to.kind()) {
    case CounterRouting::Kind::Basket:
    case CounterRouting::Kind::Reception: return to.myWaypointArray.front();
    case CounterRouting::Kind::Store: return to.myWaypointArray.back();
    default: return to.myWaypoint;
    }
}

// Points the floor's rules add twice on purpose: the store's path (in and back out), the
// customers' step at the basket stand, and the start route's start point and basket stop.
std::set<const wayPoint*> meantTwice(const Floor& f, const CounterRouting& from, const CounterRouting& to,
                                     bool customer, bool start) {
    // Only points that may appear twice go in here; checkRoute allows two visits for them and one
    // for the rest.
    std::set<const wayPoint*> out;
    if (!customer && to.kind() == CounterRouting::Kind::Store) out.insert(to.myWaypointArray.begin(), to.myWaypointArray.end());
    if (customer && from.kind() == CounterRouting::Kind::Basket) out.insert(f.customer.waypoint43);
    if (start) {
        out.insert(f.player.startPointA);
        if (to.kind() == CounterRouting::Kind::Basket) out.insert(to.myWaypoint);
    }
    return out;
}

// Checks a route: no gaps, ends where `to` is entered (or at `end`), crossings walked one cell
// at a time, and no waypoint twice except those meant so.
void checkRoute(const Floor& f, const Route& r, const CounterRouting& from, const CounterRouting& to, bool customer,
                bool start, const std::string& what, const wayPoint* end = nullptr) {
    // Comes first because back() on an empty route is undefined. A failed ASSERT leaves only this
    // function, so the caller goes on to its next pair.
    ASSERT_FALSE(r.empty()) << what;
    for (const wayPoint* w : r) ASSERT_NE(w, nullptr) << what;
    // A customer leaving the reception ends at the exit, waypoint 51, wherever `to` is.
    if (!end) end = customer && from.kind() == CounterRouting::Kind::Reception ? f.customer.waypoint51
                                                                               : entryPoint(to, customer, f);
    EXPECT_EQ(r.back(), end) << what;

    const auto twice = meantTwice(f, from, to, customer, start);
    std::map<const wayPoint*, int> seen;
    for (const wayPoint* w : r) ++seen[w];
    for (auto [w, n] : seen)
        EXPECT_LE(n, twice.count(w) ? 2 : 1) << what << ": " << f.names.at(w);

    for (size_t i = 1; i < r.size(); ++i) {
        auto a = f.crossingCell.find(r[i - 1]), b = f.crossingCell.find(r[i]);
        // Stops and service points have no cell, so only neighbours that are both crossings are
        // compared.
        if (a == f.crossingCell.end() || b == f.crossingCell.end()) continue;
        // Rows and columns apart, added up. From 12 to 23 is one row down, so 1; a jump from 11 to
        // 13 gives 2, and a crossing repeated at once gives 0, and both fail.
        int d = std::abs(a->second.first - b->second.first) + std::abs(a->second.second - b->second.second);
        EXPECT_EQ(d, 1) << what << ": " << f.names.at(r[i - 1]) << " -> " << f.names.at(r[i]);
    }
}

TEST(FloorRoutes, EveryCounterToEveryOther) {
    Floor f;
    LogCapture log;
    int routes = 0;
    for (auto& [a, from] : f.counters)
        for (auto& [b, to] : f.counters) {
            if (a == b) continue;
            const std::string what = "counter" + std::to_string(a) + " -> counter" + std::to_string(b);
            bool dropping = false;
            checkRoute(f, f.playerRoutes().between(from, to, dropping), from, to, false, false, "cart " + what);
            checkRoute(f, f.customerRoutes().between(from, to), from, to, true, false, "customer " + what);
            routes += 2;
        }
    // There is no counter to leave, so `to` fills both places; checkRoute looks at `from` only for
    // customers.
    for (auto& [no, to] : f.counters)
        checkRoute(f, f.playerRoutes().fromStart(to), to, to, false, true, "start -> counter" + std::to_string(no));
    // Bringing a dropped basket home from every item counter.
    for (auto& [no, from] : f.counters) {
        // Counter 20 stands at the exit, so no basket is brought home from it.
        if (from.kind() != CounterRouting::Kind::Item || no == 20) continue;
        CounterRouting& baskets = f.counters[18];
        // Set again on each pass, because the route before it moved the counter back to column 2.
        baskets.row_No = 1;
        baskets.col_no = 1;
        bool dropping = true;
        Route r = f.playerRoutes().between(from, baskets, dropping);
        checkRoute(f, r, from, baskets, false, false, "basket home from counter" + std::to_string(no), f.player.waypoint40);
        EXPECT_EQ(baskets.col_no, 2);
    }
    // Each of the 20 counters to the 19 others, once as cart and once as customer: 760 routes. The
    // number fails if the floor loses or gains a counter.
    EXPECT_EQ(routes, 20 * 19 * 2);
    // Any line logged on a complete floor counts as a failure.
    for (auto& line : log.lines()) ADD_FAILURE() << line;
}

// Each block damages the same floor a little more and nothing is repaired in between. Later blocks
// therefore use routes that earlier damage does not touch: the last stays in row 1, away from the
// hole in row 2.
TEST(FloorRoutes, ShortArraysAndMissingPointsAreLoggedAndSkipped) {
    Floor f;
    CounterRouting& far = f.counter(30, 3, 5, f.wp(60));  // a fifth column the row arrays do not reach
    {
        LogCapture log;
        bool dropping = false;
        Route r = f.playerRoutes().between(f.counters[17], far, dropping);
        // row1[4] does not exist; column 5 walks the fourth column's aisle
        EXPECT_EQ(f.namesOf(r), (Names{"2", "4", "5", "6", "7", "14", "25", "60"}));
        EXPECT_TRUE(log.contains("Waypoint is missed in RowColHandler row1[4]"));
    }
    {
        LogCapture log;
        // The stop would have come first; the route now begins at crossing 12.
        f.counters[3].myWaypoint = nullptr;
        Route r = f.customerRoutes().between(f.counters[3], f.counters[1]);
        EXPECT_EQ(f.namesOf(r), (Names{"12", "13", "6", "15"}));
        EXPECT_TRUE(log.contains("Waypoint is missed in counter3 stop"));
    }
    {
        LogCapture log;
        // This is crossing 12, and only its row slot is emptied. The log counts rows from 1 and
        // slots from 0, hence row2[1].
        f.rcw.grid.rows[1][1] = nullptr;  // an empty slot in row2
        bool dropping = false;
        Route r = f.playerRoutes().between(f.counters[4], f.counters[2], dropping);
        EXPECT_EQ(f.namesOf(r), (Names{"33", "11", "31"}));
        EXPECT_TRUE(log.contains("row2[1]"));
    }
    {
        LogCapture log;
        f.player.waypoint39_2 = nullptr;
        bool dropping = false;
        Route r = f.playerRoutes().between(f.counters[18], f.counters[1], dropping);
        EXPECT_EQ(f.namesOf(r), (Names{"41", "17", "5", "15"}));
        EXPECT_TRUE(log.contains("Waypoint is missed in waypoint 39_2"));
    }
}

// The player side of the grass run, as PlayerHandler provides it.
struct FakePlayer : RoutePlayer {
    bool dropping = false, cutting = false;
    // Holds pointers into the Floor's counter map and owns none of them. The holder fills grass
    // through the reference that grassCounters returns.
    std::vector<CounterRouting*> all, grass, selected;
    CounterRouting* current = nullptr;
    CounterRouting* station = nullptr;
    std::vector<int> directions;

    bool& droppingBasket() override { return dropping; }
    void setGrassCutting(bool on) override { cutting = on; }
    const std::vector<CounterRouting*>& allCounters() const override { return all; }
    std::vector<CounterRouting*>& grassCounters() override { return grass; }
    const std::vector<CounterRouting*>& selectedCounters() const override { return selected; }
    CounterRouting* currentCounter() const override { return current; }
    CounterRouting* grassMachineCounter() const override { return station; }
    void resetPlayerDirection(int code) override { directions.push_back(code); }
};

struct GrassRun : ::testing::Test {
    Floor f;
    FakePlayer p;
    wayPointHolder holder;
    Node* parked = nullptr;

    void SetUp() override {
        // The map runs by counter number, so this list does too.
        for (auto& [no, c] : f.counters) p.all.push_back(&c);
        p.station = &f.counters[19];
        p.current = p.station;
        parked = p.station->counterObject->findChild("upgrade1img");
        holder.PH = &p;
        holder.RCW = &f.rcw;
        holder.named = f.player;
        // Not zero, so that a test can tell that the walker was rewound.
        holder.currentWaypoint = 4;
        holder.previousWaypoint = 3;
    }
};

// Counter 3 has grass but its object is inactive, so only 4 and 10 are collected, and the route
// goes to the first of them. From stop 18 it follows row 1 through 5 and 6, goes down to 13 and
// ends at 33. The parked picture is hidden while the machine is out.
TEST_F(GrassRun, CutsTheGrassyCountersInFloorOrder) {
    f.counters[3].isGrassOn = true;
    f.counters[3].counterObject->setActive(false);  // not bought: not on the floor
    f.counters[4].isGrassOn = true;
    f.counters[10].isGrassOn = true;
    holder.CheckPathForDestinationCounter_NewGrass(p.station);
    EXPECT_EQ(p.grass, (std::vector<CounterRouting*>{&f.counters[4], &f.counters[10]}));
    EXPECT_EQ(f.namesOf(holder.waypoints), (Names{"18", "5", "6", "13", "33"}));
    EXPECT_EQ(holder.currentCounter_temp, p.station);
    EXPECT_FALSE(parked->activeSelf());
    EXPECT_TRUE(p.cutting);
    EXPECT_EQ(p.directions, std::vector<int>{1});
    EXPECT_EQ(holder.currentWaypoint, 0);
    EXPECT_EQ(holder.previousWaypoint, 0);
    EXPECT_TRUE(holder.isStartMoving);
}

TEST_F(GrassRun, NoGrassDrivesToTheFirstQueuedCounter) {
    // Only the front of the queue decides the route; counter 6 is left for later.
    p.selected = {&f.counters[1], &f.counters[6]};
    holder.CheckPathForDestinationCounter_NewGrass(p.station);
    EXPECT_EQ(f.namesOf(holder.waypoints), (Names{"18", "5", "15"}));
    EXPECT_TRUE(parked->activeSelf());
    EXPECT_FALSE(p.cutting);
    EXPECT_TRUE(p.directions.empty());
}

TEST_F(GrassRun, NoGrassAndNothingQueuedParksTheMachine) {
    // Hidden beforehand, so that finding it active afterwards shows the call did it.
    parked->setActive(false);
    holder.CheckPathForDestinationCounter_NewGrass(p.station);
    EXPECT_TRUE(holder.waypoints.empty());
    EXPECT_FALSE(holder.isStartMoving);
    EXPECT_TRUE(parked->activeSelf());
    EXPECT_EQ(p.directions, std::vector<int>{5});
}

TEST(RouteHolders, BuildersReplaceTheRouteAndRewindTheWalker) {
    Floor f;
    wayPointHolderCustomer customer;
    customer.RCW = &f.rcw;
    customer.named = f.customer;
    customer.waypoints = {f.wp(1)};
    // Lies past the end of the one-point route, so the index must be reset with the new route.
    customer.currentWaypoint = 2;
    customer.CheckPathForDestinationCounter_New(&f.counters[16], &f.counters[18]);
    EXPECT_EQ(f.namesOf(customer.waypoints), (Names{"48", "49", "50", "51"}));
    EXPECT_EQ(customer.currentWaypoint, 0);
    EXPECT_TRUE(customer.isStartMoving);

    customer.spawnPoints = {f.wp(70), f.wp(71), f.wp(72)};
    customer.checkForNext_counter();
    EXPECT_EQ(f.namesOf(customer.waypoints), (Names{"70", "71", "72"}));

    LogCapture log;
    customer.spawnPoints.clear();
    customer.checkForNext_counter();
    EXPECT_TRUE(log.contains("Waypoint is missed in"));
    EXPECT_EQ(customer.waypoints.size(), 3u);  // keeps the route it had

    wayPointHolder cart;
    cart.RCW = &f.rcw;
    cart.named = f.player;
    cart.initial_to_other_new(&f.counters[1]);
    EXPECT_EQ(f.namesOf(cart.waypoints), (Names{"17", "17", "5", "15"}));
    // Without a destination the call logs and leaves the four points of the route before it.
    cart.CheckPathForDestinationCounter_New(&f.counters[1], nullptr);
    EXPECT_TRUE(log.contains("needs both counters"));
    EXPECT_EQ(cart.waypoints.size(), 4u);
}

// The holders wired from a scene file laid out as the market floor.
namespace scene {

// The brace levels matter: nlohmann makes an object of a list whose items are all pairs starting
// with a string, and an array of other lists. The extra pair around the component makes a list
// with one component.
nlohmann::json point(const std::string& name, float x, float y) {
    return {{"name", name}, {"pos", {x, y}}, {"components", {{{"type", "wayPoint"}, {"delay", 0.5}}}}};
}

// Builds the scene with waypoint n at x = n. A leftOut of 1 to 46 drops that waypoint and 0 drops
// none. Waypoint 39_2 is added last, so it does not shift the places of the numbered points before
// it.
nlohmann::json floorScene(int leftOut) {
    using nlohmann::json;
    json holder = {{"name", "WaypointsHolder"}, {"children", json::array()}};
    for (int n = 1; n <= 46; ++n)
        if (n != leftOut) holder["children"].push_back(point("waypoint " + std::to_string(n), float(n), 0));
    json reception = {{"name", "customerReceptionWayPoint"}, {"children", {point("waypoint 47", 47, 0), point("waypoint 48", 48, 0)}}};
    json exit = {{"name", "customerExitWayPoint"},
                 {"children", {point("waypoint 49", 49, 0), point("waypoint 50", 50, 0), point("waypoint 51", 51, 0)}}};
    holder["children"].push_back(reception);
    holder["children"].push_back(exit);
    holder["children"].push_back(point("waypoint 39_2", 39.5f, 0));

    static const int firstCrossing[4] = {4, 11, 22, 27};
    json rcw = {{"type", "rowAndColWaypoint"}};
    for (int k = 1; k <= 4; ++k) {
        json row = json::array(), col = json::array();
        for (int m = 1; m <= 4; ++m) {
            // For k = 2 and m = 3, row2 gets 11 + 3 - 1 = waypoint 13 and col2 gets 22 + 2 - 1 =
            // waypoint 23.
            row.push_back("WaypointsHolder/waypoint " + std::to_string(firstCrossing[k - 1] + m - 1));
            col.push_back("WaypointsHolder/waypoint " + std::to_string(firstCrossing[m - 1] + k - 1));
        }
        rcw["row" + std::to_string(k)] = row;
        rcw["col" + std::to_string(k)] = col;
    }
    return {{"roots",
             {holder,
              {{"name", "RowColHandler"}, {"components", {rcw}}},
              {{"name", "customerBasketWaypoint"},
               {"children", {point("spawn1", 0, -7), point("spawn2", 0, -6), point("spawn3", 0, -5)}}},
              {{"name", "Player"}, {"components", {{{"type", "wayPointHolder"}, {"WaypointsHolder", "WaypointsHolder"}}}}},
              {{"name", "customer1"}, {"pos", {9, 9}}, {"components", {{{"type", "wayPointHolderCustomer"}}}}}}}};
}

struct SceneFloor : ::testing::Test {
    TestAssets assets;
    // Declared after assets, so the engine is destroyed before its folder is deleted.
    std::unique_ptr<Engine> eng;

    void open(int leftOut = 0) {
        assets.scene("floor", floorScene(leftOut).dump());
        eng = std::make_unique<Engine>(assets.dir(), 1);
        std::string err;
        ASSERT_TRUE(eng->loadAssets(&err)) << err;
        // Has to come before the scene is loaded, since the scene names these component types.
        registerMarketComponents(eng->registry());
        ASSERT_TRUE(eng->loadSceneNow("floor"));
    }
    static std::string nameOf(const wayPoint* w) { return w && w->node() ? w->node()->name : "<none>"; }
};

TEST_F(SceneFloor, HoldersFindTheirPointsAndArrays) {
    // Starts before open so that messages logged while the scene is wired are caught.
    LogCapture log;
    open();
    auto* cart = eng->find("Player")->get<wayPointHolder>();
    ASSERT_NE(cart, nullptr);
    EXPECT_EQ(nameOf(cart->named.startPointA), "waypoint 17");
    EXPECT_EQ(nameOf(cart->named.startPointB), "waypoint 40");
    EXPECT_EQ(nameOf(cart->named.waypoint39_2), "waypoint 39_2");
    EXPECT_EQ(nameOf(cart->named.waypoint2), "waypoint 2");
    ASSERT_NE(cart->RCW, nullptr);
    EXPECT_EQ(nameOf(cart->RCW->grid.rows[1][0]), "waypoint 11");
    EXPECT_EQ(nameOf(cart->RCW->grid.cols[3][3]), "waypoint 30");
    // Both are waypoint 23, at row 3, column 2; indices count from 0.
    EXPECT_EQ(cart->RCW->grid.rows[2][1], cart->RCW->grid.cols[1][2]);  // one crossing, two arrays

    auto* customer = eng->find("customer1")->get<wayPointHolderCustomer>();
    ASSERT_NE(customer, nullptr);
    EXPECT_EQ(nameOf(customer->named.waypoint48), "waypoint 48");
    EXPECT_EQ(nameOf(customer->named.waypoint51), "waypoint 51");
    customer->checkForNext_counter();
    ASSERT_EQ(customer->waypoints.size(), 3u);
    EXPECT_EQ(nameOf(customer->waypoints.front()), "spawn1");
    // The scene puts the customer at (9, 9), so this position can only come from the call.
    EXPECT_EQ(eng->find("customer1")->worldPosition(), (Vec3{0, -7, 0}));  // placed on the first

    wayPoint* w5 = eng->find("WaypointsHolder/waypoint 5")->get<wayPoint>();
    EXPECT_EQ(w5->initialPos, (Vec3{5, 0, 0}));
    EXPECT_FLOAT_EQ(w5->delay, 0.5f);
    EXPECT_FALSE(log.contains("Waypoint is missed"));
}

TEST_F(SceneFloor, AMissingNamedPointIsLoggedAndTheStartPointsShift) {
    LogCapture log;
    // Without waypoint 2 the 17th waypoint in the scene is number 18 and the 40th is number 41.
    // Points looked up by name do not shift; the missing one stays null.
    open(2);
    EXPECT_TRUE(log.contains("Waypoint is missed in wayPointHolder: **/waypoint 2"));
    auto* cart = eng->find("Player")->get<wayPointHolder>();
    EXPECT_EQ(cart->named.waypoint2, nullptr);
    // Start points count waypoints in scene order, so a gap before them moves them.
    EXPECT_EQ(nameOf(cart->named.startPointA), "waypoint 18");
    EXPECT_EQ(nameOf(cart->named.startPointB), "waypoint 41");
}

} // namespace scene

} // namespace
