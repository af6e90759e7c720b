/*
 * Drives the drawing of lines between pins with scripted pointer input and checks the view line,
 * the model connection behind it and what is left on the screen. A test places frames, queues
 * messages through drag, pressOn, clickAt and escape, and then lets dispatchAll run them. Points
 * are worked out while queuing, so they describe the layout before any of the messages takes
 * effect. Erased marks are judged from the driver's log, which grows until it is taken. The last
 * test calls the drawing routine directly, since there the refusal itself is the result.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "editor/tests/workareatesting.h"
#include "model/inputterm.h"
#include "model/modelsession.h"
#include "model/runcontrol.h"
#include "runtime/collection.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/tests/widgetfixture.h"
#include "values/inferredtype.h"

namespace qel {

// A kind whose data input counts the firings of a sequence output.
class CountingKind : public FakeKind {
    QEL_CLASS(CountingKind, FakeKind)
public:
    // With this answer a line from output 0, the sequence output, may end on a data input. The
    // same pair of pins on a plain object is refused, and the table of joins below holds both
    // cases.
    bool canWireSequenceOutToDataIn() const override { return true; }
};
QEL_DEFINE_CLASS(CountingKind, nullptr);

// A kind whose data output carries reals.
class RealSource : public FakeKind {
    QEL_CLASS(RealSource, FakeKind)
public:
    NPortDevice* inferTypes() override {
        // Output 1 is the first data output, as output 0 is the sequence output. The guard leaves
        // an object built without data outputs alone, and the type is set before the inherited
        // inference runs.
        if (numOutputs() >= 1) setOutputInferredTypeAtTo(1, InferredType::newRealScalar());
        return FakeKind::inferTypes();
    }
};
QEL_DEFINE_CLASS(RealSource, nullptr);

namespace {

using M = InputMessage;

// Lines drawn with the pointer: every press, move, release and key is queued on the
// fake pump and read by the work area's own loops.
class Wiring : public WorkAreaInput {
protected:
    void SetUp() override {
        WorkAreaInput::SetUp();
        // Automatic routing is a static setting, so it holds for every work area. With it off, a
        // line keeps the points the pointer gave it, which the exact point list in the bends test
        // depends on.
        ContextView::autoRoute(false);
    }
    void TearDown() override {
        // Put back before the base class tears down, or tests that run later in the same process
        // would inherit the setting.
        ContextView::autoRoute(true);
        WorkAreaInput::TearDown();
    }
    void queue(M m, PackedPoint p) { send(m, {.point = p}); }
    // Queues a whole gesture with the button held. The 3 pixel step comes first so that the
    // pointer has left the start before it jumps to the end point; nothing is read until
    // dispatchAll.
    void drag(PackedPoint from, PackedPoint to) {
        queue(M::leftButtonDown, from);
        queue(M::mouseMove, from + PackedPoint(3, 0));
        queue(M::mouseMove, to);
        queue(M::leftButtonUp, to);
    }
    // A press and release where the line starts, leaving the rest to clicks.
    void pressOn(PackedPoint p) {
        queue(M::leftButtonDown, p);
        queue(M::leftButtonUp, p);
    }
    // The pointer arrives from one pixel to the left, so a move to the exact point comes before
    // the press. With right set, both press and release use the right button.
    void clickAt(PackedPoint p, bool right = false) {
        queue(M::mouseMove, p - PackedPoint(1, 0));
        queue(M::mouseMove, p);
        queue(right ? M::rightButtonDown : M::leftButtonDown, p);
        queue(right ? M::rightButtonUp : M::leftButtonUp, p);
    }
    void escape() { send(M::character, {.text = "\x1b"}); }
    // The location is read from the frame at the time of the call, so a hit made before a scroll
    // or a move keeps the old place.
    static PinHit out(TestFrame* f, std::int16_t pin) { return {f, pin, f->locationOfOutput(pin)}; }
    static PinHit in(TestFrame* f, std::int16_t pin) { return {f, pin, f->locationOfInput(pin)}; }
    int lines() const { return area->lineList() ? area->lineList()->size() : 0; }
    // Needs a line list with at least one line; the tests assert the number of lines first.
    Connection* lastLine() const { return static_cast<Connection*>(area->lineList()->lastElement()); }
    // The exclusive-or marks still on the screen: those drawn an odd number of times.
    std::vector<std::string> marksLeft() const {
        // Drawing the same mark twice in exclusive-or mode restores the screen, so only the parity
        // of identical log entries matters: a mark logged twice is gone, one logged three times is
        // still visible. The map also makes the result come out in text order.
        std::map<std::string, int> drawn;
        for (const std::string& line : driver->log)
            if (line.ends_with(" r6") || line.ends_with(" r10")) ++drawn[line];
        std::vector<std::string> left;
        for (const auto& [line, count] : drawn)
            if (count % 2) left.push_back(line);
        return left;
    }
};

TEST_F(Wiring, JoinsOnlyPinsThatMayBeJoined) {
    struct Case {
        const char* what;
        bool fromOutput;
        std::int16_t startPin, endPin;
        bool toSelf;    // the end pin is on the start's own object
        bool counts;    // the end object counts sequence firings on its data input
        bool occupied;  // the end input already holds a line
        bool joined;
    };
    // a at (50,50): inputs 1 (data) and 2 (control) and an output; b at (250,150) with
    // one input and one output.
    const std::vector<Case> cases = {
        {"data output to data input", true, 1, 1, false, false, false, true},
        {"data input to data output", false, 1, 1, false, false, false, true},
        {"sequence output to sequence input", true, 0, 0, false, false, false, true},
        {"sequence input to sequence output", false, 0, 0, false, false, false, true},
        {"sequence output to a data input", true, 0, 1, false, false, false, false},
        {"data input to a sequence output", false, 1, 0, false, false, false, false},
        {"sequence output to a data input that counts firings", true, 0, 1, false, true, false, true},
        {"a second line into an input", true, 1, 1, false, false, true, false},
        {"an output to a data input of its own object", true, 1, 1, true, false, false, false},
        {"an output to a control input of its own object", true, 1, 2, true, false, false, true},
    };
    for (const Case& c : cases) {
        TestFrame* a = object({50, 50}, 2, 1);
        // Input 2 becomes a control input in every case, though only the last one ends there. It
        // tells the self-joining cases apart: output 1 to data input 1 of a is refused, output 1
        // to control input 2 is allowed.
        a->device()->inputAt(2)->pinType(PIN_CONTROL);
        TestFrame* b = c.counts ? frameOf(CountingKind::new_(), {250, 150}, 1, 0) : object({250, 150}, 1, 1);
        // The occupying line comes from a third object and is added before the count is taken, so
        // it does not pass for the line being drawn.
        if (c.occupied) join(object({50, 250}, 0, 1), 1, b, 1);
        const int before = lines();
        TestFrame* startObject = c.fromOutput ? a : b;
        const PinHit start = c.fromOutput ? out(startObject, c.startPin) : in(startObject, c.startPin);
        // Drawing from an input always ends on an output of a, so toSelf has a meaning only when
        // the start is an output.
        const PinHit end = c.fromOutput ? in(c.toSelf ? a : b, c.endPin) : out(a, c.endPin);
        drag(start.location, end.location);
        // A drag that found no pin goes on with clicks: Esc ends it.
        escape();
        dispatchAll();
        // An assertion that stops the test, because lastLine below would otherwise read a line
        // that was not made.
        ASSERT_EQ(lines(), before + (c.joined ? 1 : 0)) << c.what;
        if (c.joined) {
            Connection* line = lastLine();
            // A line runs from output to input whichever end was pressed first. For the case drawn
            // from an input, the start is therefore the destination: pressing b's input 1 and
            // releasing on a's output 1 gives source a and destination b.
            const PinHit source = c.fromOutput ? start : end, destination = c.fromOutput ? end : start;
            EXPECT_EQ(line->sourceDevice(), source.end) << c.what;
            EXPECT_EQ(line->sourcePin(), source.pin) << c.what;
            EXPECT_EQ(line->destDevice(), destination.end) << c.what;
            EXPECT_EQ(line->destPin(), destination.pin) << c.what;
            EXPECT_EQ(line->startPt(), source.location) << c.what;
            EXPECT_EQ(line->endPt(), destination.location) << c.what;
            // The model has to be joined as well as the view: the input in the program must name
            // the source object's model.
            EXPECT_EQ(endModel(destination.end)->inputAt(destination.pin)->sourceDevice(), endModel(source.end))
                << c.what;
            // Pin 2 is the only control input in the table, so it alone gives a dashed line.
            EXPECT_EQ(line->lineType(), destination.pin == 2 ? lineDashed : lineSolid) << c.what;
        }
        EXPECT_EQ(marksLeft(), std::vector<std::string>{}) << c.what;
        // The next case builds its frames at the same places, so the old ones must go. The log is
        // emptied too, since marksLeft counts everything logged since it was last taken.
        area->clear();
        driver->takeLog();
    }
}

TEST_F(Wiring, TakeTheColourOfWhatFlowsOutOfTheSourcePin) {
    TestFrame* a = frameOf(RealSource::new_(), {50, 50}, 0, 1);
    TestFrame* b = object({250, 150}, 1, 0);
    // Both drags are queued before either is read, so one dispatchAll has to finish the first line
    // and then start the second.
    drag(a->locationOfOutput(1), b->locationOfInput(1));
    drag(a->locationOfOutput(0), b->locationOfInput(0));
    dispatchAll();
    ASSERT_EQ(lines(), 2);
    // The pointer rests on the last line, which pointer handling highlights.
    area->clearAnyTipNoCursorChange();
    // Joining pins changes the program: its types are known once inferred again.
    ctx->inferContext();
    // Output 1 carries the real scalar inferred by RealSource, hence the numeric colour; the line
    // out of output 0 takes the sequence colour.
    EXPECT_EQ(b->inputConnectionAt(1)->colorIndex(), Connection::colorOf(Connection::Hue::numeric));
    EXPECT_EQ(b->inputConnectionAt(0)->colorIndex(), Connection::colorOf(Connection::Hue::sequenceOut));
}

TEST_F(Wiring, KeepsTheBendsClickedOnTheWay) {
    TestFrame* a = object({50, 50}, 0, 1);
    TestFrame* b = object({250, 150}, 1, 0);
    pressOn(a->locationOfOutput(1));
    clickAt({150, 60});
    clickAt({150, 160});
    clickAt(b->locationOfInput(1));
    dispatchAll();
    ASSERT_EQ(lines(), 1);
    // Frames are 40 by 20 with pin 1 ten pixels down, so the output lies at (50+40, 50+10) =
    // (90,60) and the input at (250,160). The two clicks between them become the bends.
    EXPECT_EQ(pointsOf(lastLine()), "90,60 150,60 150,160 250,160");
    EXPECT_EQ(b->device()->inputAt(1)->sourceDevice(), a->device());
    EXPECT_EQ(marksLeft(), std::vector<std::string>{});
}

TEST_F(Wiring, EndsWithoutALineOnEscOrAClickOnTheLastBend) {
    TestFrame* a = object({50, 50}, 0, 1);
    object({250, 150}, 1, 0);
    pressOn(a->locationOfOutput(1));
    clickAt({150, 60});
    queue(M::mouseMove, {200, 120});
    escape();
    dispatchAll();
    EXPECT_EQ(lines(), 0);
    EXPECT_EQ(marksLeft(), std::vector<std::string>{}) << "Esc leaves no marks";
    EXPECT_EQ(lastStatus(), "ready");

    // The second way to give up: the last click is 3 pixels across and 4 down from the bend at
    // (150,60), near enough to count as a click on it. The log still holds the first attempt, so
    // the final check covers both.
    pressOn(a->locationOfOutput(1));
    clickAt({150, 60});
    clickAt({153, 64});
    dispatchAll();
    EXPECT_EQ(lines(), 0);
    EXPECT_EQ(marksLeft(), std::vector<std::string>{});
}

TEST_F(Wiring, GoesOnFromTheSameOutputAfterARightButtonCompletion) {
    TestFrame* a = object({50, 50}, 0, 1);
    TestFrame* b = object({250, 50}, 1, 0);
    TestFrame* c = object({250, 150}, 1, 0);
    pressOn(a->locationOfOutput(1));
    // The right button completes the line to b and keeps a's output as the start of another. That
    // is why the click on c needs no new press on a.
    clickAt(b->locationOfInput(1), true);
    clickAt(c->locationOfInput(1));
    dispatchAll();
    ASSERT_EQ(lines(), 2);
    EXPECT_EQ(linesAt(a, false, 1), 2);
    EXPECT_EQ(b->device()->inputAt(1)->sourceDevice(), a->device());
    EXPECT_EQ(c->device()->inputAt(1)->sourceDevice(), a->device());
}

TEST_F(Wiring, ScrollsTheBackgroundWhileALineIsDrawn) {
    TestFrame* a = object({50, 50}, 0, 1);
    TestFrame* b = object({250, 150}, 1, 0);
    pressOn(a->locationOfOutput(1));
    queue(M::mouseMove, {300, 300});
    // A press dragged away from its point scrolls the background instead of setting a bend: from
    // (300,300) to (260,280) is a shift of (-40,-20).
    queue(M::leftButtonDown, {300, 300});
    queue(M::mouseMove, {280, 290});
    queue(M::mouseMove, {260, 280});
    queue(M::leftButtonUp, {260, 280});
    const PackedPoint scrolled(-40, -20);
    // The pin's location is read before the queued scroll has happened, so the shift is added by
    // hand.
    clickAt(b->locationOfInput(1) + scrolled);
    dispatchAll();
    EXPECT_EQ(b->outsideOrigin(), PackedPoint(250, 150) + scrolled);
    ASSERT_EQ(lines(), 1);
    EXPECT_EQ(lastLine()->startPt(), a->locationOfOutput(1)) << "the start stays on its pin";
    EXPECT_EQ(lastLine()->endPt(), b->locationOfInput(1));
}

TEST_F(Wiring, JoinsAnInputToTheSourceOfALineItIsDrawnOnto) {
    TestFrame* a = object({50, 50}, 0, 1);
    TestFrame* b = object({250, 50}, 1, 0);
    TestFrame* c = object({250, 200}, 1, 0);
    Connection* existing = join(a, 1, b, 1);  // through (170,60)
    // The existing line is level at y = 60, so the nearest point to (173,55) lies straight below
    // it, 5 pixels away. This shows that the click further down is beside the line and not on it.
    EXPECT_EQ(ContextView::nearestPtOnLineTo(existing, {173, 55}), PackedPoint(173, 60));
    pressOn(c->locationOfInput(1));
    clickAt({173, 55});
    dispatchAll();
    ASSERT_EQ(lines(), 2);
    Connection* line = lastLine();
    // The new line starts at a's output and not at the point clicked, so that output now feeds two
    // lines.
    EXPECT_EQ(line->sourceDevice(), a);
    EXPECT_EQ(line->sourcePin(), 1);
    EXPECT_EQ(line->destDevice(), c);
    EXPECT_EQ(c->device()->inputAt(1)->sourceDevice(), a->device());
    EXPECT_EQ(linesAt(a, false, 1), 2);
}

TEST_F(Wiring, IsRefusedWhileTheProgramRuns) {
    TestFrame* a = object({50, 50}, 0, 1);
    modelSession().runState = RunState::Run;
    // The call must end by raising code 900, and the line count afterwards shows that the refusal
    // came before anything was added.
    EXPECT_EQ(raisedCode([&] { area->drawLineFromIsOutputIsTerm(out(a, 1), true, false); }), 900);
    EXPECT_EQ(lines(), 0);
}

}  // namespace
}  // namespace qel
