// The grid commands a menu reaches by name: each shows its grid, marks the graph
// modified only when the grid changes, and its test answers for that grid alone.

#include <gtest/gtest.h>

#include <cstdint>

#include "editor/tests/graphviewtesting.h"
#include "editor/xydisplay.h"
#include "kinds/xydevice.h"

namespace qel {
namespace {

using GraphGrid = GraphViewTest;

TEST_F(GraphGrid, EachCommandShowsItsGridAndMarksTheGraphModifiedOnlyOnAChange) {
    const struct {
        const char* test;
        const char* set;
        std::int16_t grid;
    } grids[] = {{"noGrid", "setNoGrid", 0},     {"ticGrid", "setTicGrid", 1},     {"axisGrid", "setAxisGrid", 2},
                 {"lineGrid", "setLineGrid", 3}, {"smithGrid", "setSmithGrid", 4}, {"ISmithGrid", "setISmithGrid", 5}};
    XYGraphView* v = view(polarMode);
    XYDevice* g = v->graph();
    EXPECT_EQ(v->perform(Selector("smithGridAllowed")), 1);
    for (const auto& c : grids) {
        SCOPED_TRACE(c.set);
        g->clearModified();
        v->perform(Selector(c.set));
        EXPECT_EQ(v->xyDisplay()->gridType(), c.grid);
        EXPECT_TRUE(g->isModified());
        for (const auto& other : grids) EXPECT_EQ(v->perform(Selector(other.test)), other.grid == c.grid) << other.test;
        g->clearModified();
        v->perform(Selector(c.set));
        EXPECT_FALSE(g->isModified()) << "the grid it already shows";
    }
    EXPECT_EQ(view()->perform(Selector("smithGridAllowed")), 0);
}

}  // namespace
}  // namespace qel
