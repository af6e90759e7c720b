/*
 * Tests replacing a wired object on a work area by another one, directly through swapDevices and
 * through the commands that take the replacement from the selection or from a click. The fixture
 * builds the same four objects and three lines for each test, which then adds a replacement and
 * compares pins, lines and object counts before and after. Where the user has to place the
 * replacement, the pointer input is sent before the command or from a pump step, because the
 * command returns only when the placing is over. Run state and automatic routing are shared
 * settings, so the fixture puts both back.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "editor/connection.h"
#include "editor/conviewutils.h"
#include "editor/tests/workareatesting.h"
#include "model/inputterm.h"
#include "model/modelsession.h"
#include "model/runcontrol.h"
#include "runtime/collection.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/tests/widgetfixture.h"

namespace qel {
namespace {

using M = InputMessage;

// Old object B, fed by A on input 1 and feeding C and D from output 1.
class Replace : public WorkAreaInput {
protected:
    // With automatic routing off, no route is searched for these lines, so the tests depend on the
    // pins alone. Output 2 of b stays unwired, free for a test that needs a line the replacement
    // cannot take.
    void SetUp() override {
        WorkAreaInput::SetUp();
        ContextView::autoRoute(false);
        a = object({10, 10}, 0, 1);
        b = object({150, 10}, 1, 2);
        c = object({300, 10}, 1, 0);
        d = object({300, 100}, 1, 0);
        join(a, 1, b, 1);
        join(b, 1, c, 1);
        join(b, 1, d, 1);
    }
    // A test may leave the session in the Run state, in which a swap is refused, so it is stopped
    // before the base fixture takes the work area down. The routing switch is a static of
    // ContextView and would otherwise stay off for the tests that follow.
    void TearDown() override {
        modelSession().runState = RunState::Stop;
        ContextView::autoRoute(true);
        WorkAreaInput::TearDown();
    }
    // The frame now showing the object.
    DevCarrier* shown(NPortDevice* m) const { return area->presentationViewFor(m); }
    // The work area may have no line list at all, which counts as no lines.
    int lines() const { return area->lineList() ? area->lineList()->size() : 0; }
    // The pointer moves to p and puts the replacement down there.
    void putDownAt(PackedPoint p) {
        send(M::mouseMove, {.point = p});
        send(M::leftButtonDown, {.point = p});
        send(M::leftButtonUp, {.point = p});
    }

    // After a swap b is off the work area, so a test that swaps twice finds the current object
    // through the source of c's input instead.
    TestFrame *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
};

TEST_F(Replace, TheReplacementTakesTheLinesPinForPinAndTheOldPlace) {
    TestFrame* r = object({150, 200}, 1, 1);
    // Device and place are noted first, because the swap takes b off the work area.
    NPortDevice* old = b->device();
    const PackedPoint place = b->outsideOrigin();
    area->swapDevices(b, r);
    EXPECT_EQ(ctx->offsetOf(old), -1);
    EXPECT_EQ(shown(old), nullptr);
    EXPECT_EQ(r->outsideOrigin(), place);
    EXPECT_EQ(lines(), 3);
    EXPECT_EQ(r->device()->inputAt(1)->sourceDevice(), a->device());
    EXPECT_EQ(c->device()->inputAt(1)->sourceDevice(), r->device());
    EXPECT_EQ(d->device()->inputAt(1)->sourceDevice(), r->device());
    // One output fed both c and d, so both lines have to move to the replacement's output 1.
    EXPECT_EQ(r->outputConnectionsAt(1)->size(), 2);
    EXPECT_TRUE(ctx->isModified());
}

TEST_F(Replace, LinesOfPinsTheReplacementLacksAreDropped) {
    TestFrame* e = object({300, 200}, 1, 0);
    join(b, 2, e, 1);
    // The replacement has no input and one output. Of the four lines, a to b loses its input pin
    // and b to e its output 2, so 4 - 2 = 2 remain, those to c and d.
    TestFrame* r = object({150, 200}, 0, 1);
    area->swapDevices(b, r);
    EXPECT_EQ(lines(), 2);
    EXPECT_EQ(e->device()->inputAt(1)->sourceDevice(), nullptr);
    EXPECT_EQ(e->inputConnectionAt(1), nullptr);
    EXPECT_EQ(a->outputConnectionsAt(1)->size(), 0);
    EXPECT_EQ(c->device()->inputAt(1)->sourceDevice(), r->device());
}

TEST_F(Replace, TheWiredOneOfTwoSelectedIsReplacedWhicheverCameFirst) {
    // In the second pass the object to replace is the first pass's replacement. Each pass adds one
    // object and takes one away, so the count stays at 4.
    for (bool oldFirst : {true, false}) {
        TestFrame* r = object({150, 200}, 1, 1);
        DevCarrier* old = shown(c->device()->inputAt(1)->sourceDevice());
        area->selectDevice(oldFirst ? old : r);
        area->addSelection(oldFirst ? r : old);
        putDownAt({150, 300});
        area->replaceObject();
        EXPECT_EQ(c->device()->inputAt(1)->sourceDevice(), r->device()) << oldFirst;
        EXPECT_EQ(area->numDevices(), 4) << oldFirst;
    }
}

TEST_F(Replace, RefusedWhileRunning) {
    TestFrame* r = object({150, 200}, 1, 1);
    modelSession().runState = RunState::Run;
    // The refusal has to leave everything as it was: c still hears from b, and the 5 objects, the
    // fixture's four and r, are still there.
    EXPECT_EQ(raisedCode([&] { area->swapDevices(b, r); }), 900);
    EXPECT_EQ(c->device()->inputAt(1)->sourceDevice(), b->device());
    EXPECT_EQ(area->numDevices(), 5);
}

TEST_F(Replace, TheClickedObjectMustBeUnwiredAndOnTheSameWorkArea) {
    TestFrame* r = object({150, 200}, 1, 1);
    struct Case {
        const char* what;
        PackedPoint click;
        bool replaced;
    } cases[] = {
        {"the old object itself", b->outsideOrigin() + PackedPoint(15, 15), false},
        {"a wired object", c->outsideOrigin() + PackedPoint(15, 15), false},
        {"nothing", {600, 500}, false},
        {"an unwired object", r->outsideOrigin() + PackedPoint(15, 15), true},
    };
    // The cases share one work area. A refused click must leave it untouched for the next case,
    // and the case that succeeds comes last because it takes b away.
    for (const Case& k : cases) {
        const int beepsBefore = driver->beeps;
        send(M::leftButtonDown, {.point = k.click});
        send(M::leftButtonUp, {.point = k.click});
        // Only an accepted click leads on to placing. After a refusal this input would be left
        // over for the next case.
        if (k.replaced) putDownAt({150, 300});
        area->doReplaceObject(b);
        EXPECT_EQ(c->device()->inputAt(1)->sourceDevice() == r->device(), k.replaced) << k.what;
        EXPECT_EQ(driver->beeps, beepsBefore + (k.replaced ? 0 : 1)) << k.what;
        if (!k.replaced) {
            EXPECT_TRUE(b->isSelected()) << k.what;
        }
    }
}

// The replacement follows the pointer with the old object's lines and lands where it is
// put down; Escape instead takes it away too, the old object staying on the clipboard.
TEST_F(Replace, TheUserPlacesTheReplacementOrEscapeLeavesNeither) {
    const PackedPoint drop{220, 300};
    // The pass that places runs first, and the Escape pass then replaces the object placed there.
    // As Escape removes both objects, no further pass could follow it.
    for (bool escape : {false, true}) {
        TestFrame* r = object({150, 200}, 1, 1);
        DevCarrier* old = shown(c->device()->inputAt(1)->sourceDevice());
        const int objects = area->numDevices();
        // Emptied so that a value found afterwards was put there by this pass.
        driver->clipboard.reset();
        send(M::leftButtonDown, {.point = r->outsideOrigin() + PackedPoint(15, 15)});
        send(M::leftButtonUp, {.point = r->outsideOrigin() + PackedPoint(15, 15)});
        if (escape) {
            send(M::mouseMove, {.point = drop});
            send(M::character, {.text = "\x1b"});
        } else {
            putDownAt(drop);
        }
        area->doReplaceObject(old);
        EXPECT_TRUE(driver->clipboard.has_value()) << escape;
        if (escape) {
            // Old object and replacement are both gone, and with them the three lines, each of
            // which had one end on the old object.
            EXPECT_EQ(area->numDevices(), objects - 2);
            EXPECT_EQ(c->device()->inputAt(1)->sourceDevice(), nullptr);
            EXPECT_EQ(a->outputConnectionsAt(1)->size(), 0);
            EXPECT_EQ(lines(), 0);
            continue;
        }
        EXPECT_EQ(area->numDevices(), objects - 1);
        // The object may land up to one grid unit away from the pointer on each axis.
        EXPECT_LE(std::abs(r->outsideOrigin().x() - drop.x()), DevCarrier::gridUnit);
        EXPECT_LE(std::abs(r->outsideOrigin().y() - drop.y()), DevCarrier::gridUnit);
        ASSERT_EQ(c->device()->inputAt(1)->sourceDevice(), r->device());
        // The lines end at the pins where the replacement now stands.
        EXPECT_EQ(static_cast<Connection*>(c->inputConnectionAt(1))->startPt(), r->locationOfOutput(1));
        EXPECT_EQ(static_cast<Connection*>(r->inputConnectionAt(1))->endPt(), r->locationOfInput(1));
        EXPECT_EQ(lines(), 3);
    }
}

// While the user places the replacement, neither object nor any of the lines stands on
// the work area: the replacement is drawn only where it is put down, its lines with it.
TEST_F(Replace, NothingStandsAtTheOldPlaceWhileTheReplacementIsPlaced) {
    TestFrame* r = object({150, 200}, 1, 1);
    const PackedPoint drop{220, 300};
    // Both start at values the checks below refuse, so the test also fails if the pump step never
    // runs.
    bool replacementShown = true;
    int linesShown = -1;
    send(M::leftButtonDown, {.point = r->outsideOrigin() + PackedPoint(15, 15)});
    send(M::leftButtonUp, {.point = r->outsideOrigin() + PackedPoint(15, 15)});
    // The step looks at the work area before it sends the click that ends the placing; the other
    // way round it would see the finished result.
    pump.steps.push_back([&] {
        replacementShown = !r->erased();
        linesShown = lines();
        putDownAt(drop);
    });
    area->doReplaceObject(b);
    EXPECT_FALSE(replacementShown);
    EXPECT_EQ(linesShown, 0);
    EXPECT_FALSE(r->erased());
    EXPECT_EQ(lines(), 3);
    EXPECT_LE(std::abs(r->outsideOrigin().x() - drop.x()), DevCarrier::gridUnit);
}

// Put down on another work area, the replacement goes there alone, without a beep: the
// old object's lines lead to objects of the first work area and stay behind, dropped.
TEST_F(Replace, PutDownOnAnotherWorkAreaTheReplacementGoesThereAlone) {
    auto* other = make<Context>();
    auto* otherArea = ContextView::new_();
    areas.push_back(otherArea);
    otherArea->model(other);
    auto* otherWindow = ShowingWindow::new_();
    otherWindow->outsideOrigin({500, 350})->outsideExtent({250, 200});
    otherWindow->shown = otherArea;
    otherWindow->attachTo(client);
    otherArea->outsideOrigin({500, 350})->outsideExtent({250, 200});
    otherArea->attachTo(otherWindow);
    TestFrame* r = object({150, 200}, 1, 1);
    const int beeps = driver->beeps, objects = area->numDevices();
    const PackedPoint drop{560, 400};
    // The test rests on the drop point belonging to the second work area, whose window covers x
    // 500 to 750 and y 350 to 550.
    ASSERT_EQ(ConViewUtils::contextContainingPtWillModify(drop, true), otherArea);
    send(M::leftButtonDown, {.point = r->outsideOrigin() + PackedPoint(15, 15)});
    send(M::leftButtonUp, {.point = r->outsideOrigin() + PackedPoint(15, 15)});
    putDownAt(drop);
    area->doReplaceObject(b);
    EXPECT_EQ(driver->beeps, beeps);
    EXPECT_EQ(r->context(), otherArea);
    EXPECT_EQ(r->device()->context(), other);
    EXPECT_EQ(area->presentationViewFor(r->device()), nullptr);
    // One object fewer for the old one and one for r, which now belongs to the other work area.
    EXPECT_EQ(area->numDevices(), objects - 2);
    EXPECT_LE(std::abs(r->outsideOrigin().x() - drop.x()), DevCarrier::gridUnit);
    EXPECT_LE(std::abs(r->outsideOrigin().y() - drop.y()), DevCarrier::gridUnit);
    EXPECT_EQ(r->device()->inputAt(1)->sourceDevice(), nullptr);
    EXPECT_EQ(c->device()->inputAt(1)->sourceDevice(), nullptr);
    EXPECT_EQ(lines(), 0);
    EXPECT_EQ(otherArea->lineList() ? otherArea->lineList()->size() : 0, 0);
}

}  // namespace
}  // namespace qel
