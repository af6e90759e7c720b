/*
 * Checks the strips of pin views that stand left and right of a frame's open view: their height,
 * their place, the room they take and the lines that end on their pins. The shared helper builds
 * an open frame and shows its strips last, so a test starts from a finished layout. The test of
 * dropped pins instead makes a strip apart from the frame's layout and gives it a second model.
 * Pins are counted from 1 throughout.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "editor/devcarrier.h"
#include "editor/iopanel.h"
#include "editor/ptabvg.h"
#include "editor/termview.h"
#include "editor/tests/frametesting.h"
#include "model/inputterm.h"
#include "toolkit/polyline.h"

namespace qel {
namespace {

class StripTest : public FrameTest {
protected:
    // An open frame of an object with the given pins, its strips shown.
    DevCarrier* openFrame(int inputs, int outputs, PackedPoint clientExtent) {
        // The client's extent is set before the strips show, so it is the size they take their
        // room from: asking for 60 leaves an open view narrower than 60 by both strips.
        DevCarrier* f = frame(object(inputs, outputs), {100, 50}, {80, 80});
        f->openView(PTabVGnf::new_());
        f->disableTitleBar();
        f->setClientView(clientOpen);
        f->clientViewExtent(clientExtent);
        f->showTerminals();
        return f;
    }
};

// Pin views are 17 high on the recording driver (13-pixel text, a 1-pixel border, a
// pixel of margin above and below): each takes two grid units.
TEST_F(StripTest, AStripIsAsHighAsItsPinsRoundedToTheGrid) {
    DevCarrier* f = openFrame(3, 1, {60, 80});
    IOPanel* in = f->inputPanel();
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->count(), 3);
    // Three pins give 2 + 3 * 20 = 62: each 17-high view is rounded up to 20 by itself, and the 2
    // is added once for the whole strip.
    EXPECT_EQ(in->defaultExtent().y(), 2 + 3 * 20);
    // Indices just outside 1 to count give null, and offsetOf returns the same index that
    // terminalAt took.
    EXPECT_EQ(in->terminalAt(0), nullptr);
    EXPECT_EQ(in->terminalAt(4), nullptr);
    EXPECT_EQ(in->offsetOf(in->terminalAt(2)), 2);
}

TEST_F(StripTest, EachPinViewIsCentredOnItsPinAndTheStripsStandBesideTheOpenView) {
    DevCarrier* f = openFrame(3, 2, {60, 80});
    IOPanel* in = f->inputPanel();
    IOPanel* out = f->outputPanel();
    for (int i = 1; i <= 3; ++i) {
        TermView* v = in->terminalAt(i);
        EXPECT_EQ(v->outsideTop() + v->outsideHeight() / 2, f->locationOfInput(i).y()) << "input " << i;
    }
    for (int i = 1; i <= 2; ++i) {
        TermView* v = out->terminalAt(i);
        EXPECT_EQ(v->outsideTop() + v->outsideHeight() / 2, f->locationOfOutput(i).y()) << "output " << i;
    }
    View* open = f->openViewIfExists();
    EXPECT_EQ(in->outsideLeft() + in->outsideWidth(), open->outsideLeft());
    EXPECT_EQ(open->outsideLeft() + open->outsideWidth(), out->outsideLeft());
    EXPECT_EQ(in->outsideWidth(), DevCarrier::snapUp(in->defaultExtent().x()));
}

// The strips take their room from the client, which keeps its height.
TEST_F(StripTest, ALongerPinNameWidensItsStripBesideTheOpenView) {
    DevCarrier* f = openFrame(1, 1, {100, 80});
    IOPanel* in = f->inputPanel();
    const int before = in->outsideWidth();
    // The pin is renamed on the device and no layout call follows, so the view's text and the
    // strip's width must both follow from the change itself.
    f->device()->inputAt(1)->name("AMuchLongerPinName");
    EXPECT_STREQ(in->terminalAt(1)->pinName(), "AMuchLongerPinName");
    EXPECT_GT(in->outsideWidth(), before);
    EXPECT_EQ(in->outsideLeft() + in->outsideWidth(), f->openViewIfExists()->outsideLeft());
}

TEST_F(StripTest, ShowingTheStripsNarrowsTheClient) {
    DevCarrier* f = openFrame(2, 2, {60, 80});
    const int a = f->inputPanel()->defaultExtent().x(), b = f->outputPanel()->defaultExtent().x();
    EXPECT_EQ(f->openViewIfExists()->outsideExtent(), PackedPoint(60 - a - b, 80));
}

TEST_F(StripTest, HidingTheStripsKeepsTheCentreAndTheClient) {
    DevCarrier* f = openFrame(2, 2, {100, 80});
    const PackedPoint centre = f->outsideCenter();
    const PackedPoint client = f->openViewIfExists()->outsideExtent();
    f->hideTerminals();
    EXPECT_EQ(f->inputPanel()->superView(), nullptr);
    EXPECT_EQ(f->openViewIfExists()->outsideExtent(), client);
    EXPECT_EQ(f->outsideExtent(), client + PackedPoint(6, 6));
    // Centres are whole pixels, so halving an odd width may move the centre by one.
    EXPECT_LE(std::abs(f->outsideCenter().x() - centre.x()), 1);
}

TEST_F(StripTest, FewerPinsDropTheSurplusPinViewsWithTheirLines) {
    DevCarrier* f = frame(object(3, 0), {0, 0}, {80, 80});
    NPortDevice* fewer = object(2, 0);
    IOPanel* strip = f->defaultInputPanel();
    made.push_back(strip);
    strip->context(&host);
    PolyLine* line = PolyLine::new_();
    // The line hangs on the third pin's view, the one a model with two inputs no longer has; the
    // host records which lines are taken away.
    strip->terminalAt(3)->context(&host)->atOutputAttach(1, line);
    strip->model(fewer);
    EXPECT_EQ(strip->count(), 2);
    EXPECT_EQ(host.removed, std::vector<PolyLine*>{line});
}

// On a context window a line reaches an output pin view at the work area's right edge.
TEST_F(StripTest, OnlyPinsWithinTheDistanceBoundAreFound) {
    DevCarrier* f = openFrame(2, 0, {60, 80});
    IOPanel* in = f->inputPanel();
    const PackedPoint end = in->terminalAt(2)->locationOfInput(1);
    // Both probes lie straight left of the second pin's line end: 150 away still finds it, 200
    // away finds nothing. A hit reports the pin's own end, not the point asked about.
    const PinHit near = in->findInputNearest(end - PackedPoint(150, 0));
    EXPECT_EQ(near.end, in->terminalAt(2));
    EXPECT_EQ(near.location, end);
    EXPECT_EQ(in->findInputNearest(end - PackedPoint(200, 0)).end, nullptr);
}

}  // namespace
}  // namespace qel
