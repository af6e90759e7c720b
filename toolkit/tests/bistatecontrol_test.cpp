/*
 * Drives check boxes and diamonds with simulated mouse and key messages and checks their state,
 * highlight, action calls and drawing. The fixture makes one watcher that is both a dependent of
 * the control and the receiver of its on and off blocks, so the shared eventLog shows actions and
 * change announcements in the order they happened. Controls built through make() stay attached to
 * the driver and listed in views until TearDown. Most tests dispatch each message themselves,
 * while the error test queues a click and runs the driver's loop.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/tests/widgetfixture.h"

namespace qel {

// Logs the value changes its subject announces and runs the actions.
class SwitchWatcher : public Object {
    QEL_CLASS(SwitchWatcher, Object)
public:
    void updateBecauseChangedAt(Object*, Change change, int) { eventLog.push_back("changed " + std::to_string(aspectOf(change))); }
    void on() { eventLog.emplace_back("on"); }
    void off() { eventLog.emplace_back("off"); }
    void fail() {
        eventLog.emplace_back("fail");
        errNumber(704);
    }
};

// Blocks and change notices find these methods by the selector strings, so a string here must
// match the one given to receiverSelector().
QEL_DEFINE_CLASS(SwitchWatcher, nullptr,
                 QEL_METHOD("updateBecause:changed:at:", &SwitchWatcher::updateBecauseChangedAt),
                 QEL_METHOD("on", &SwitchWatcher::on), QEL_METHOD("off", &SwitchWatcher::off),
                 QEL_METHOD("fail", &SwitchWatcher::fail));

namespace {

using P = PackedPoint;
using Log = std::vector<std::string>;

class BiStateTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        watcher = SwitchWatcher::new_();
    }
    void TearDown() override {
        // The focus goes first so that the driver is not left pointing at a freed view, and the
        // watcher goes last because the controls' blocks name it as their receiver.
        driver->setFocus(nullptr);
        for (View* v : views) v->free();
        watcher->free();
        WidgetTest::TearDown();
    }
    template <class C>
    C* make(C* c, const char* label) {
        if (label) c->label(label);
        c->outsideOrigin({50, 50});
        c->outsideExtent({120, 20});
        c->attachTo(driver);
        c->addDependent(watcher);
        c->onAction(Block::new_()->receiverSelector(watcher, "on"));
        c->offAction(Block::new_()->receiverSelector(watcher, "off"));
        views.push_back(c);
        return c;
    }
    // Each event as the loop would dispatch it.
    void event(InputMessage m, P p) {
        send(m, {.point = p});
        dispatchNext();
    }
    void clickThrough(P down, const std::vector<P>& moves, P up) {
        event(InputMessage::leftButtonDown, down);
        for (P q : moves) event(InputMessage::mouseMove, q);
        event(InputMessage::leftButtonUp, up);
    }
    P boxCentre(CheckBox* c) {
        P o, e;
        c->boxOriginExtent(*driver, &o, &e);
        return o + e.half();
    }
    SwitchWatcher* watcher;
    std::vector<View*> views;
};

// One box runs through the cases in order, so each starts from the state the last one left: off to
// on, still on, then on to off. The action is logged ahead of the announcement.
TEST_F(BiStateTest, ReleaseOverTheHotAreaSwitches) {
    CheckBox* box = make(CheckBox::new_(), "Label");
    const P in = boxCentre(box), out{400, 400};
    struct Case {
        const char* name;
        std::vector<P> moves;
        P up;
        bool state;
        Log log;
    };
    const std::vector<Case> cases = {
        {"click", {}, in, true, {"on", "changed 12"}},
        {"dragged out and released outside", {out}, out, true, {}},
        {"dragged out and back", {out, in}, in, false, {"off", "changed 12"}},
    };
    for (const Case& c : cases) {
        eventLog.clear();
        clickThrough(in, c.moves, c.up);
        EXPECT_EQ(box->isActive(), c.state) << c.name;
        EXPECT_EQ(eventLog, c.log) << c.name;
        EXPECT_FALSE(box->highlighted()) << c.name;
        EXPECT_EQ(driver->getMouseFocus(), nullptr) << c.name;
    }
}

TEST_F(BiStateTest, HighlightFollowsThePointerWhileHeld) {
    CheckBox* box = make(CheckBox::new_(), nullptr);
    const P in = boxCentre(box);
    event(InputMessage::leftButtonDown, in);
    EXPECT_TRUE(box->highlighted());
    event(InputMessage::mouseMove, {400, 400});
    EXPECT_FALSE(box->highlighted());
    event(InputMessage::mouseMove, in);
    EXPECT_TRUE(box->highlighted());
    event(InputMessage::leftButtonUp, in);
    EXPECT_TRUE(box->isActive());
}

TEST_F(BiStateTest, WithoutALabelOnlyTheBoxIsHot) {
    CheckBox* bare = make(CheckBox::new_(), nullptr);
    P o, e;
    bare->boxOriginExtent(*driver, &o, &e);
    clickThrough({o.x() + e.x() + 10, o.y() + 2}, {}, {o.x() + e.x() + 10, o.y() + 2});
    EXPECT_FALSE(bare->isActive());
    // With a label, the label and three pixels before it are hot too.
    bare->label("Text");
    P lo, le;
    bare->labelOriginExtent(*driver, &lo, &le);
    EXPECT_EQ(lo.x(), o.x() + e.x() + 3);
    // Three pixels before the label is the first column past the box, so this click tests the gap
    // itself.
    clickThrough({lo.x() - 3, lo.y() + 1}, {}, {lo.x() - 3, lo.y() + 1});
    EXPECT_TRUE(bare->isActive());
}

// A click on a diamond that is already on leaves it on, yet runs the on action and announces the
// change again. Code can still switch it off with deactivate().
TEST_F(BiStateTest, ADiamondIsOnlySwitchedOnByTheUser) {
    DiamondBox* diamond = make(DiamondBox::new_(), "D");
    const P in = boxCentre(diamond);
    clickThrough(in, {}, in);
    clickThrough(in, {}, in);
    EXPECT_TRUE(diamond->isActive());
    EXPECT_EQ(eventLog, (Log{"on", "changed 12", "on", "changed 12"}));
    diamond->deactivate();
    EXPECT_FALSE(diamond->isActive());
}

TEST_F(BiStateTest, DisabledControlsIgnoreClicksAndDrawInTheShadowColour) {
    CheckBox* box = make(CheckBox::new_(), "Off");
    box->disableEditing();
    const P in = boxCentre(box);
    // The handler is called directly, not through dispatch, so the pointer position has to be set
    // by hand.
    currentEvent.position = in;
    EXPECT_FALSE(box->leftButtonDown());
    EXPECT_FALSE(box->isActive());
    driver->takeLog();
    box->displayView(*driver, nullptr);
    const Log log = driver->takeLog();
    // The slash closes the number, so that for an index of 1 the pattern c1/ does not also match
    // c12/.
    const std::string shadow = " c" + std::to_string(box->shadowColorIndex()) + "/";
    bool labelInShadow = false;
    // If the label is drawn more than once, the last drawing decides, being the one on top.
    for (const std::string& l : log)
        if (l.rfind("text 'Off'", 0) == 0) labelInShadow = l.find(shadow) != std::string::npos;
    EXPECT_TRUE(labelInShadow);
}

// The click is queued and handled inside the driver's loop, since that is where the error ends up
// and is reported. With the state put back there is no change to announce, so the log holds the
// action alone.
TEST_F(BiStateTest, AnErrorRestoresTheStateAndAnnouncesNothing) {
    CheckBox* box = make(CheckBox::new_(), "E");
    box->onAction(Block::new_()->receiverSelector(watcher, "fail"));
    click(boxCentre(box));
    stopAfterScript();
    driver->controlStart();
    EXPECT_FALSE(box->isActive());
    EXPECT_EQ(eventLog, (Log{"fail"}));
    EXPECT_EQ(reporter.reports.size(), 1u);
}

TEST_F(BiStateTest, SpaceSwitchesTheFocusedControl) {
    CheckBox* box = make(CheckBox::new_(), "K");
    driver->setFocus(box);
    type(" ");
    dispatchNext();
    type(" ");
    dispatchNext();
    EXPECT_EQ(eventLog, (Log{"on", "changed 12", "off", "changed 12"}));
}

TEST_F(BiStateTest, DiamondDrawsItsMarkOnlyWhenOn) {
    DiamondBox* diamond = make(DiamondBox::new_(), nullptr);
    auto polygons = [&] {
        driver->takeLog();
        diamond->displayView(*driver, nullptr);
        int lines = 0;
        for (const std::string& l : driver->takeLog()) lines += l.rfind("line", 0) == 0;
        return lines;
    };
    const int off = polygons();
    diamond->setState(true);
    const int on = polygons();
    EXPECT_GT(off, 8);  // the filled diamond and the eight bevel lines
    EXPECT_GT(on, off);
}

TEST_F(BiStateTest, CheckBoxSize) {
    CheckBox* box = make(CheckBox::new_(), nullptr);
    EXPECT_EQ(RecordingDriver::text(box->defaultExtent()), "17,17");
    box->label("Four");
    // The label adds 37 pixels: 32 for four characters at the recording driver's 8 each, and 5 of
    // spacing. The height stays 17 because the 13-pixel text fits.
    EXPECT_EQ(RecordingDriver::text(box->defaultExtent()), "54,17");
}

}  // namespace
}  // namespace qel
