#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/connection.h"
#include "editor/contextcarrier.h"
#include "editor/devcarrier.h"
#include "editor/listbox.h"
#include "editor/tests/menulabels.h"
#include "editor/tests/workspacetesting.h"
#include "model/inputterm.h"
#include "model/rootcontext.h"
#include "runtime/collection.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/menubar.h"
#include "toolkit/menubarview.h"
#include "toolkit/polyline.h"

namespace qel {
namespace {

using menutesting::itemLabelled;

// The Edit and Device menus' line and user-function commands, chosen as the user
// chooses them, on a drawn program: For Count into a Formula, a Constant into its
// second input, the Formula into a display.
class EditMenuTest : public WorkspaceFixture {
protected:
    void SetUp() override {
        WorkspaceFixture::SetUp();
        drawn = copyOfProgram("drawnprogram.qel");
        frame->getProgramFrom(drawn.c_str());
    }
    MenuItem* item(const char* label) {
        MenuItem* found = itemLabelled(frame->menuBar(), label);
        EXPECT_NE(found, nullptr) << label;
        return found;
    }
    // Chooses the item as the menu does: greyed items do nothing.
    void choose(const char* label) {
        MenuItem* chosen = item(label);
        ASSERT_TRUE(chosen && chosen->isVisible()) << label << " is greyed";
        chosen->execute();
    }
    Connection* lineAt(int i) const { return static_cast<Connection*>(area()->lineList()->at(i)); }
    // The middle of the line's longest segment.
    static PackedPoint pointOn(const PolyLine* line) {
        const PackedPoint* p = line->pointList();
        int best = 0, length = -1;
        for (int i = 0; i + 1 < line->numPoints(); ++i) {
            const int l = std::abs(p[i + 1].x() - p[i].x()) + std::abs(p[i + 1].y() - p[i].y());
            if (l > length) length = l, best = i;
        }
        return {(p[best].x() + p[best + 1].x()) / 2, (p[best].y() + p[best + 1].y()) / 2};
    }
    // Whether a line passes over a frame it does not end at.
    bool aLineCrossesAFrame() const {
        for (int i = 0; i < area()->lineList()->size(); ++i) {
            const Connection* line = lineAt(i);
            const PackedPoint* p = line->pointList();
            for (int k = 0; k < area()->numDevices(); ++k) {
                auto* f = static_cast<DevCarrier*>(area()->deviceAt(k));
                if (f == line->sourceDevice() || f == line->destDevice()) continue;
                const PackedPoint o = f->outsideOrigin(), c = o + f->outsideExtent();
                for (int j = 0; j + 1 < line->numPoints(); ++j) {
                    const int x0 = std::min(p[j].x(), p[j + 1].x()), x1 = std::max(p[j].x(), p[j + 1].x());
                    const int y0 = std::min(p[j].y(), p[j + 1].y()), y1 = std::max(p[j].y(), p[j + 1].y());
                    if (x0 < c.x() && x1 >= o.x() && y0 < c.y() && y1 >= o.y()) return true;
                }
            }
        }
        return false;
    }
    // The local function of the program whose window is the active one.
    Context* activeFunction() const {
        auto* window = dynamic_cast<ContextCarrier*>(frame->activeWindow());
        return window ? window->contextModel() : nullptr;
    }

    std::string drawn;
};

// Delete Line waits for the user to point at a line: a click on it takes the line off
// the work area and the join out of the program; a click away from every line leaves
// them all.
TEST_F(EditMenuTest, DeleteLineTakesTheLineClickedAfterwards) {
    const int lines = area()->lineList()->size();
    ASSERT_GT(lines, 1);
    Connection* line = lineAt(0);
    auto* destination = dynamic_cast<DevCarrier*>(line->destDevice());
    ASSERT_NE(destination, nullptr);
    NPortDevice* fed = destination->device();
    const std::int16_t pin = line->destPin();
    ASSERT_TRUE(fed->inputAt(pin)->hasConnection());

    modelSession().modified = false;
    pump.steps.push_back([this] { click({5, 5}); });
    choose(R"(&Delete Line\aShift+Ctrl+LB)");
    EXPECT_EQ(area()->lineList()->size(), lines) << "a click away from the lines deletes none";
    EXPECT_FALSE(modelSession().modified);

    const PackedPoint on = pointOn(line);
    pump.steps.push_back([this, on] { click(on); });
    choose(R"(&Delete Line\aShift+Ctrl+LB)");
    EXPECT_EQ(area()->lineList()->size(), lines - 1);
    EXPECT_FALSE(area()->lineList()->contains(line));
    EXPECT_FALSE(fed->inputAt(pin)->hasConnection());
    EXPECT_TRUE(modelSession().modified);
}

// Clean Up Lines puts every frame on the grid and routes every line round the frames,
// even with automatic routing switched off, which stays off.
TEST_F(EditMenuTest, CleanUpLinesRoutesRoundFramesWithRoutingOff) {
    const bool routing = ContextView::autoRoute();
    ContextView::autoRoute(false);
    // The For Count, off the grid, across the line from the Constant to the Formula.
    auto* counter = static_cast<DevCarrier*>(area()->deviceAt(0));
    const PackedPoint offGrid(123, 197);
    counter->View::moveToSize(offGrid, counter->outsideExtent());
    counter->updateLines(false);
    ASSERT_TRUE(aLineCrossesAFrame());

    modelSession().modified = false;
    choose("Clean &Up Lines");
    const PackedPoint cleaned = counter->outsideOrigin();
    EXPECT_NE(cleaned, offGrid);
    counter->snapToGrid();
    EXPECT_EQ(counter->outsideOrigin(), cleaned) << "on the grid";
    EXPECT_FALSE(aLineCrossesAFrame());
    EXPECT_FALSE(ContextView::autoRoute());
    EXPECT_TRUE(modelSession().modified);
    ContextView::autoRoute(routing);
}

// Device > UserFunction adds a function under a new name each time and opens its window,
// which is what a save writes and a load gives back.
TEST_F(EditMenuTest, DeviceUserFunctionAddsAFunctionAndOpensIt) {
    RootContext* root = frame->rootContext();
    ASSERT_EQ(root->numLocalFunctions(), 0);
    modelSession().modified = false;
    choose("&UserFunction");
    choose("&UserFunction");
    ASSERT_EQ(root->numLocalFunctions(), 2);
    Context* second = activeFunction();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isUserFunction());
    EXPECT_EQ(second, root->localFunctionNamed(second->name()));
    Owned<StrArray> names(root->localUFNames());
    const std::string first = names->strAt(0), other = names->strAt(1);
    EXPECT_NE(first, other);
    EXPECT_TRUE(modelSession().modified);
    EXPECT_EQ(ContextCarrier::forContext(second)->outsideExtent(), frame->newWindowExtent());

    ASSERT_TRUE(frame->saveToFile(drawn.c_str()));
    frame->getProgramFrom(drawn.c_str());
    root = frame->rootContext();
    EXPECT_NE(root->localFunctionNamed(first.c_str()), nullptr);
    EXPECT_NE(root->localFunctionNamed(other.c_str()), nullptr);
}

// Edit UserFunction... is offered once the program has a function; it lists them by
// name and opens the one chosen, or what the user typed; a name typed that no function
// has is error 517; Cancel opens nothing.
TEST_F(EditMenuTest, EditUserFunctionOpensTheFunctionChosen) {
    MenuItem* edit = item("&Edit UserFunction...");
    EXPECT_FALSE(edit->isVisible());
    choose("&UserFunction");
    choose("&UserFunction");
    EXPECT_TRUE(edit->isVisible());
    RootContext* root = frame->rootContext();
    Owned<StrArray> names(root->localUFNames());
    const std::string first = names->strAt(0), second = names->strAt(1);
    for (const std::string& name : {first, second})
        ContextCarrier::forContext(dynamic_cast<Context*>(root->localFunctionNamed(name.c_str())))->close();
    frame->rootCarrier()->open();

    std::vector<std::string> listed;
    std::string title;
    pump.steps.push_back([&] {
        auto* box = dynamic_cast<ListBox*>(DispDriver::topModalView());
        ASSERT_NE(box, nullptr);
        title = box->titleBar() && box->titleBar()->str() ? box->titleBar()->str() : "";
        for (int i = 0; i < box->size(); ++i) listed.emplace_back(box->strAt(i));
        box->str(listed[1].c_str());
        type("\r");
    });
    choose("&Edit UserFunction...");
    pump.steps.clear();
    EXPECT_EQ(title, "Edit UserFunction");
    EXPECT_EQ(listed, (std::vector<std::string>{first, second}));
    EXPECT_EQ(activeFunction(), root->localFunctionNamed(second.c_str()));

    // The chooser comes back on the function chosen last; Cancel opens nothing.
    frame->rootCarrier()->open();
    std::string offered;
    pump.steps.push_back([&] {
        if (auto* box = dynamic_cast<ListBox*>(DispDriver::topModalView())) offered = box->str();
        type("\x1b");
    });
    choose("&Edit UserFunction...");
    pump.steps.clear();
    EXPECT_EQ(offered, second);
    EXPECT_EQ(activeFunction(), root);

    pump.steps.push_back([&] {
        if (auto* box = dynamic_cast<ListBox*>(DispDriver::topModalView())) box->str("Nothing");
        type("\r");
    });
    const int code = raisedCode([&] { choose("&Edit UserFunction..."); });
    pump.steps.clear();
    EXPECT_EQ(code, 517);
    errClear();
}

// The chooser opens where it was left, but never smaller than 150 by 130.
TEST_F(EditMenuTest, TheChooserKeepsItsPlaceAndAMinimumSize) {
    choose("&UserFunction");
    PackedPoint origin, extent;
    pump.steps.push_back([&] {
        auto* box = dynamic_cast<ListBox*>(DispDriver::topModalView());
        ASSERT_NE(box, nullptr);
        box->outsideOrigin({40, 50});
        box->outsideExtent({100, 100});
        type("\x1b");
    });
    frame->editLocalUF();
    pump.steps.push_back([&] {
        auto* box = dynamic_cast<ListBox*>(DispDriver::topModalView());
        ASSERT_NE(box, nullptr);
        origin = box->outsideOrigin();
        extent = box->outsideExtent();
        type("\x1b");
    });
    frame->editLocalUF();
    pump.steps.clear();
    EXPECT_EQ(origin, PackedPoint(40, 50));
    EXPECT_EQ(extent, PackedPoint(150, 130));
}

}  // namespace
}  // namespace qel
