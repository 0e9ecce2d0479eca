/*
 * Turns a move between two counters into waypoints along a grid of aisles. Scene nodes listed per
 * row and column are resolved to waypoints once on awake, and the grid answers lookups from those
 * arrays after that. A walk follows the starting row first and then the target column, so it turns
 * at most one corner. Missing points are logged and left out, so a route can come out shorter but
 * never holds a null from the grid.
 */
#include "market/rowAndColWaypoint.h"

#include "engine/Engine.h"
#include "engine/Fields.h"
#include "engine/Log.h"
#include "engine/Node.h"

namespace qm {

CounterRouting::Kind CounterRouting::kind() const {
    if (myCounterName == "reception") return Kind::Reception;
    if (myCounterName == "store") return Kind::Store;
    if (myCounterName == "basket") return Kind::Basket;
    if (myCounterName == "grassMachine") return Kind::GrassMachine;
    return Kind::Item;
}

std::string CounterRouting::objectName() const { return counterObject ? counterObject->name : myCounterName; }

// A counter with no scene object counts as being on the floor.
bool CounterRouting::isOnFloor() const { return !counterObject || counterObject->activeInHierarchy(); }

// Line numbers start at 1 but indexes at 0, so row 2, index 0 reads lines[1][0]. The range tests
// must come before the array access.
wayPoint* AisleGrid::point(const std::array<std::vector<wayPoint*>, kLines>& lines, const char* kind, int lineNo,
                           int index) const {
    wayPoint* w = nullptr;
    if (lineNo >= 1 && lineNo <= kLines && index >= 0 && size_t(index) < lines[size_t(lineNo - 1)].size())
        w = lines[size_t(lineNo - 1)][size_t(index)];
    if (!w) logMissedWaypoint(where + " " + kind + std::to_string(lineNo) + "[" + std::to_string(index) + "]");
    return w;
}

wayPoint* AisleGrid::rowPoint(int rowNo, int index) const { return point(rows, "row", rowNo, index); }

wayPoint* AisleGrid::colPoint(int colNo, int index) const {
    return point(cols, "col", colNo == kLines + 1 ? kLines : colNo, index);
}

void AisleGrid::addRowPoint(Route& route, int rowNo, int index) const {
    if (wayPoint* w = rowPoint(rowNo, index)) addWaypointOnce(route, w, where);
}

void AisleGrid::addColPoint(Route& route, int colNo, int index) const {
    if (wayPoint* w = colPoint(colNo, index)) addWaypointOnce(route, w, where);
}

void AisleGrid::walk(Route& route, const CounterRouting& from, const CounterRouting& to, bool specialTarget) const {
    // In the same row, a rightward walk stops one point short: column 1 to 3 in row 2 adds indexes
    // 0 and 1, but 0 to 2 for a special target. From row 1, column 1 to row 3, column 2 adds
    // row1[0], row1[1], then col2[0] to col2[2]; the shared corner goes in once.
    const int reduce = (from.row_No == to.row_No && !specialTarget) ? 1 : 0;
    if (to.col_no < from.col_no) {
        for (int i = from.col_no - 2; i >= to.col_no - 1; --i) addRowPoint(route, from.row_No, i);
    } else {
        for (int i = from.col_no - 1; i <= to.col_no - 1 - reduce; ++i) addRowPoint(route, from.row_No, i);
    }
    if (to.row_No < from.row_No) {
        for (int j = from.row_No - 2; j >= to.row_No - 1; --j) addColPoint(route, to.col_no, j);
    } else {
        for (int j = from.row_No - 1; j <= to.row_No - 1 - reduce; ++j) addColPoint(route, to.col_no, j);
    }
}

void rowAndColWaypoint::describe(Fields& f) {
    static const char* const kRowNames[] = {"row1", "row2", "row3", "row4"};
    static const char* const kColNames[] = {"col1", "col2", "col3", "col4"};
    for (size_t i = 0; i < AisleGrid::kLines; ++i) {
        f.nodes(kRowNames[i], rowNodes_[i]);
        f.nodes(kColNames[i], colNodes_[i]);
    }
}

static std::vector<wayPoint*> waypointsOf(const std::vector<Node*>& nodes) {
    std::vector<wayPoint*> out;
    out.reserve(nodes.size());
    // Nulls keep their slot, since an index is a grid position.
    for (Node* n : nodes) out.push_back(n ? n->get<wayPoint>() : nullptr);
    return out;
}

void rowAndColWaypoint::awake() {
    grid.where = node() ? node()->path() : std::string("RowColHandler");
    for (size_t i = 0; i < AisleGrid::kLines; ++i) {
        grid.rows[i] = waypointsOf(rowNodes_[i]);
        grid.cols[i] = waypointsOf(colNodes_[i]);
    }
}

rowAndColWaypoint* findRowColHandler(Engine& engine, Node* given, std::string_view who) {
    // A given node without the component is not replaced by a scene search.
    Node* n = given ? given : engine.find("**/RowColHandler");
    rowAndColWaypoint* rcw = n ? n->get<rowAndColWaypoint>() : nullptr;
    if (!rcw) logWarn(std::string(who) + ": no RowColHandler with the aisle arrays; routes skip the aisles");
    return rcw;
}

const AisleGrid& aislesOf(const rowAndColWaypoint* rcw) {
    static const AisleGrid kNoAisles = [] {
        AisleGrid g;
        g.where = "the missing RowColHandler";
        return g;
    }();
    return rcw ? rcw->grid : kNoAisles;
}

} // namespace qm
