/*
 * Checks the view of a single pin: its size and colour, the lines attached to it and its response
 * to a renamed pin. pinView() gives a new view the fixture's host as context and then the pin as
 * model, and the tests call the view directly. Lines that the view gives up are noted by the host,
 * in whose list they are looked for.
 */
#include <gtest/gtest.h>

#include <string>

#include "editor/framecolors.h"
#include "editor/termview.h"
#include "editor/tests/frametesting.h"
#include "model/inputterm.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/polyline.h"

namespace qel {
namespace {

class TermViewTest : public FrameTest {
protected:
    TermView* pinView(Object* pin) {
        TermView* v = TermView::new_();
        v->context(&host);
        v->model(pin);
        made.push_back(v);
        return v;
    }
    PolyLine* line() {
        PolyLine* l = PolyLine::new_();
        made.push_back(l);
        return l;
    }
};

// The recording driver's text is 8 pixels a byte and 13 high: "A" is 8 wide, so the
// margin is raised to 4, and 13/10 = 1 is added on each side.
TEST_F(TermViewTest, TheDefaultExtentFitsTheNameWithMargins) {
    NPortDevice* m = object(1, 0);
    TermView* v = pinView(m->inputAt(1));
    EXPECT_STREQ(v->pinName(), "A");
    TermView* bare = TermView::new_();
    made.push_back(bare);
    bare->pinName(nullptr);
    // The qualified call skips the override and gives the base extent, against which the share of
    // the name is measured: 8 + 4 + 2 = 14 wide and 13 + 2 = 15 high.
    const PackedPoint base = static_cast<View3d*>(bare)->View3d::defaultExtent();
    EXPECT_EQ(v->defaultExtent(), base + PackedPoint(8 + 4 + 2, 13 + 2));
}

TEST_F(TermViewTest, PinTypesColourTheBox) {
    NPortDevice* m = object(2, 0);
    m->inputAt(2)->pinType(PIN_CONTROL);
    EXPECT_EQ(pinView(m->inputAt(1))->backgroundColorIndex(), frameColors().terminal);
    EXPECT_EQ(pinView(m->inputAt(2))->backgroundColorIndex(), frameColors().controlTerminal);
}

TEST_F(TermViewTest, AContextPinTakesOneLineInAndListsTheLinesOut) {
    TermView* v = pinView(object(1, 0)->inputAt(1));
    PolyLine* in = line();
    v->atInputAttach(1, in);
    EXPECT_EQ(raisedCode([&] { v->atInputAttach(1, line()); }), 999);
    // Asking for input 7 gives the line attached at 1, as there is a single line in.
    EXPECT_EQ(v->inputConnectionAt(7), in);
    EXPECT_EQ(raisedCode([&] { v->atInputRemove(1, line()); }), 999);
    PolyLine* outs[3] = {line(), line(), line()};
    for (PolyLine* l : outs) v->atOutputAttach(1, l);
    EXPECT_EQ(v->outputConnectionsAt(0), outs[0]);
    EXPECT_EQ(raisedCode([&] { v->atOutputRemove(1, line(), nullptr, 0); }), 999);
    EXPECT_EQ(raisedCode([&] { v->locationOfInput(2); }), 999);
}

TEST_F(TermViewTest, FreeingItsLinesTakesThemOffTheWorkArea) {
    TermView* v = pinView(object(1, 0)->inputAt(1));
    // These two lines are kept out of the fixture's list, because freeConnections() disposes of
    // them.
    PolyLine* in = PolyLine::new_();
    PolyLine* out = PolyLine::new_();
    v->atInputAttach(1, in);
    v->atOutputAttach(1, out);
    v->freeConnections();
    EXPECT_EQ(host.removed, (std::vector<PolyLine*>{in, out}));
    EXPECT_EQ(v->inputConnectionAt(1), nullptr);
    EXPECT_EQ(v->outputList(), nullptr);
}

TEST_F(TermViewTest, ARenamedPinShowsTheNewName) {
    NPortDevice* m = object(1, 0);
    TermView* v = pinView(m->inputAt(1));
    m->inputAt(1)->name("Level");
    // The change notice is passed by hand; after it the view must give the new name.
    v->updateBecauseChangedAt(m->inputAt(1), Change::executionBegins, 0);
    EXPECT_STREQ(v->pinName(), "Level");
}

}  // namespace
}  // namespace qel
