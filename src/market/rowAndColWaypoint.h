#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "market/wayPoint.h"

namespace qm {

// What routes read from a counter: its grid cell, its stop and (for the service counters) the
// path between the aisle and the counter. The counter component carries these fields.
struct CounterRouting {
    enum class Kind { Item, Reception, Store, Basket, GrassMachine };

    Node* counterObject = nullptr;        // the counter's scene object ("counter5")
    std::string myCounterName;            // "reception", "store", "basket", "grassMachine" or the object's name
    int row_No = 0;
    int col_no = 0;
    wayPoint* myWaypoint = nullptr;       // the stop in front of the counter
    std::vector<wayPoint*> myWaypointArray;  // element 0 at the counter, the last at the aisle
    bool isGrassOn = false;

    Kind kind() const;
    std::string objectName() const;
    bool isOnFloor() const;               // its object is shown
};

// The aisles: row r's points by column, column c's points by row. Where a row meets a column
// both arrays hold the same waypoint.
class AisleGrid {
public:
    static constexpr int kLines = 4;

    std::array<std::vector<wayPoint*>, kLines> rows;
    std::array<std::vector<wayPoint*>, kLines> cols;
    std::string where = "RowColHandler";

    // Null, with a log line, for a slot the arrays do not have or hold empty.
    wayPoint* rowPoint(int rowNo, int index) const;
    // Counters in a fifth column walk the fourth column's aisle.
    wayPoint* colPoint(int colNo, int index) const;

    // Along `from`'s row to `to`'s column, then along that column to `to`'s row, adding each
    // point once. Special targets (the exit, the baskets counter) are walked right up to their
    // own row and column point, even in the same row.
    void walk(Route& route, const CounterRouting& from, const CounterRouting& to, bool specialTarget) const;

    // Add a row's or a column's point once; a missing slot is logged and skipped.
    void addRowPoint(Route& route, int rowNo, int index) const;
    void addColPoint(Route& route, int colNo, int index) const;

private:
    wayPoint* point(const std::array<std::vector<wayPoint*>, kLines>& lines, const char* kind, int lineNo,
                    int index) const;
};

// Scene object "RowColHandler": the aisle arrays row1..row4 and col1..col4 as node paths.
class rowAndColWaypoint : public Component {
public:
    AisleGrid grid;

    void describe(Fields& f) override;
    void awake() override;

private:
    std::array<std::vector<Node*>, AisleGrid::kLines> rowNodes_, colNodes_;
};

// The grid on `given`, else on the scene's "RowColHandler"; null with a log line naming `who`.
rowAndColWaypoint* findRowColHandler(Engine& engine, Node* given, std::string_view who);
// The holder's aisles; without a RowColHandler every aisle read is a logged miss.
const AisleGrid& aislesOf(const rowAndColWaypoint* rcw);

} // namespace qm
