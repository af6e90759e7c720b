/*
 * Exercises what the pointer, the wheel and the keyboard do in a work area when no new line is
 * being drawn: selecting, cursors and tips, deleting lines, scrolling and finding. Frames are
 * placed at known points, input is fed through click, sweep, moveTo or send, and the resulting
 * state is compared with positions worked out by hand. The selection, the pin tip and the last
 * found object are reached without naming one work area, so several tests check that they are
 * handed over or dropped correctly. Frames are 40 by 20, with pin 1 ten pixels below the top.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "editor/conviewutils.h"
#include "editor/tests/workareatesting.h"
#include "editor/workareacursors.h"
#include "model/ipfiler.h"
#include "model/modelsession.h"
#include "model/runcontrol.h"
#include "runtime/collection.h"
#include "runtime/escapeframe.h"
#include "toolkit/inputevent.h"
#include "toolkit/sensor.h"
#include "toolkit/tests/loopfixture.h"
#include "toolkit/tests/widgetfixture.h"
#include "toolkit/tooltip.h"

namespace qel {
namespace {

TEST_F(WorkAreaInput, AClickSelectsOneFrameAndControlClicksToggleMore) {
    TestFrame* a = object({100, 100}, 0, 0);
    TestFrame* b = object({300, 100}, 0, 0);
    // The point is the middle of a, which covers (100,100) to (140,120); (320,110) is the middle
    // of b.
    click({120, 110});
    EXPECT_EQ(selected(), (std::set<View*>{a}));
    EXPECT_TRUE(a->isSelected());
    EXPECT_EQ(lastStatus(), "1 objects selected");

    click({320, 110});
    EXPECT_EQ(selected(), (std::set<View*>{b}));
    EXPECT_FALSE(a->isSelected()) << "the shadow goes with the selection";

    // With Control the click adds a to the set that already holds b; the same click on the
    // selected b below takes it out again.
    click({120, 110}, mkControl);
    EXPECT_EQ(selected(), (std::set<View*>{a, b}));
    EXPECT_EQ(lastStatus(), "2 objects selected");
    click({320, 110}, mkControl);
    EXPECT_EQ(selected(), (std::set<View*>{a}));

    // A click on the background empties the selection and the status bar is ready again.
    click({200, 250});
    EXPECT_TRUE(selected().empty());
    EXPECT_FALSE(area->objectsSelected());
    EXPECT_FALSE(ConViewUtils::areObjectsSelected());
    EXPECT_EQ(lastStatus(), "ready");
}

TEST_F(WorkAreaInput, AControlPressDraggedOffAFrameAddsItWithoutToggling) {
    TestFrame* a = object({100, 100}, 0, 0);
    TestFrame* b = object({300, 100}, 0, 0);
    // b is selected first with a plain click, so the set afterwards tells adding a from replacing
    // b.
    click({320, 110});
    sweep({120, 110}, {{125, 115}, {140, 130}});
    EXPECT_EQ(selected(), (std::set<View*>{a, b}));
    sweep({120, 110}, {{140, 130}});
    EXPECT_EQ(selected(), (std::set<View*>{a, b})) << "dragging a selected frame leaves it selected";
}

TEST_F(WorkAreaInput, ASelectionBoxTogglesTheFramesItTouches) {
    struct Case {
        const char* what;
        PackedPoint from;
        std::vector<PackedPoint> path;
        std::vector<int> before, after;  // indexes of the three frames
    };
    // Frames at x 100, 200 and 300, 40 by 20, at y 100.
    const std::vector<Case> cases = {
        {"over all three", {80, 80}, {{200, 110}, {360, 130}}, {}, {0, 1, 2}},
        {"up and to the left", {360, 130}, {{200, 110}, {80, 80}}, {}, {0, 1, 2}},
        {"only touching the first frame's corner", {60, 60}, {{100, 100}}, {}, {0}},
        {"stopping one pixel short", {60, 60}, {{99, 99}}, {}, {}},
        {"over selected frames", {80, 80}, {{360, 130}}, {0, 1, 2}, {}},
        {"grown over two, shrunk back over one", {80, 80}, {{260, 130}, {150, 130}}, {}, {0}},
        {"shrunk back over one that was selected", {80, 80}, {{260, 130}, {150, 130}}, {1}, {0, 1}},
    };
    // The three frames serve all the cases, so each case has to set up its own selection.
    const std::vector<TestFrame*> frames = {object({100, 100}, 0, 0), object({200, 100}, 0, 0),
                                            object({300, 100}, 0, 0)};
    // The box toggles a frame while it touches it and undoes that when it shrinks away. In the
    // last case frame 1 starts selected: growing to x = 260 selects frame 0 and clears frame 1,
    // and shrinking to x = 150 leaves frame 1 again, which gives back its selection. The edges
    // count as touching, so a box ending at (100,100) takes the first frame and one ending at
    // (99,99) does not.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        area->unSelectAll();
        // Without this starting selection, toggling could not be told from plain selecting.
        for (int i : c.before) area->addSelection(frames[i]);
        sweep(c.from, c.path);
        std::set<View*> expected;
        for (int i : c.after) expected.insert(frames[i]);
        EXPECT_EQ(selected(), expected);
    }
}

TEST_F(WorkAreaInput, SelectAllTakesEveryObjectOfTheActiveWindow) {
    TestFrame* a = object({100, 100}, 0, 0);
    TestFrame* b = object({200, 100}, 0, 0);
    TestFrame* c = object({300, 100}, 0, 0);
    // One frame is selected beforehand to show that selecting all neither toggles it off nor
    // counts it twice.
    area->selectDevice(b);
    // Selecting all works on the active window, so the window must show this context and be the
    // host's active one.
    window->model(ctx);
    host.active = window;
    area->selectAllObjects();
    EXPECT_EQ(selected(), (std::set<View*>{a, b, c}));
    EXPECT_EQ(lastStatus(), "3 objects selected");
    Collection* local = area->localSelectList();
    ASSERT_EQ(local->size(), 3);
    EXPECT_EQ(local->at(0), c) << "last selected first";
    // The list belongs to the caller, who frees it; the frames in it are not freed with it.
    local->free();
    // The link was made for this test only and is taken off before the fixture tears down.
    window->model(nullptr);
}

TEST_F(WorkAreaInput, TheSelectionStaysInOneWorkArea) {
    TestFrame* a = object({100, 100}, 0, 0);
    auto* other = ContextView::new_();
    areas.push_back(other);
    auto* otherContext = make<Context>();
    other->model(otherContext);
    NPortDevice* device = IPFiler::newDeviceOfKind(IPFiler::indexOfDeviceName("FORMULA"));
    otherContext->addDevice(device);
    TestFrame* stranger = TestFrame::for_(device);
    // The frame is put into the second work area by hand: it needs that area both as the view it
    // sits in and as its context.
    stranger->attachTo(other);
    stranger->context(other);

    area->selectDevice(a);
    const int beeps = driver->beeps;
    // Adding cannot mix two work areas. The attempt beeps once and leaves both the selection and
    // its owner as they were; the beeps are compared with an earlier count because only the
    // difference matters.
    other->addSelection(stranger);
    EXPECT_EQ(driver->beeps, beeps + 1);
    EXPECT_EQ(selected(), (std::set<View*>{a}));
    EXPECT_FALSE(other->contextObjectsSelected());
    EXPECT_TRUE(area->contextObjectsSelected());

    // Selecting a frame of the other work area moves the whole selection there.
    other->selectDevice(stranger);
    EXPECT_EQ(selected(), (std::set<View*>{stranger}));
    EXPECT_FALSE(a->isSelected());

    // A freed frame leaves the selection.
    stranger->free();
    EXPECT_TRUE(selected().empty());
}

TEST_F(WorkAreaInput, ThePointerShowsWhatAPressWouldDo) {
    TestFrame* a = object({100, 100}, 0, 1);   // output 1 at (140, 110)
    TestFrame* b = object({300, 200}, 2, 0);   // inputs 1 and 2 at (300, 210) and (300, 220)
    // The line leaves (140,110) and ends at (300,210), with its upright part halfway at x = (140 +
    // 300) / 2 = 220. The points on the line in the table are measured from there.
    join(a, 1, b, 1);                          // its middle runs down x = 220
    struct Case {
        const char* what;
        PackedPoint at;
        int keyState;
        bool running;
        StdCursor cursor;
    };
    const std::vector<Case> cases = {
        {"the background", {400, 60}, 0, false, runCursor},
        {"beside an output", {145, 110}, 0, false, connectCursor},
        {"beside a free input", {292, 220}, 0, false, connectCursor},
        {"beside an input that holds a line", {292, 210}, 0, false, runCursor},
        {"on a line", {221, 160}, 0, false, lineCursor},
        {"on a line with Shift and Control", {226, 160}, mkShift | mkControl, false, deleteLineCursor},
        {"in a frame's resize corner", {138, 118}, 0, false, resizeCursor},
        {"on a line while running", {221, 160}, 0, true, lineCursor},
    };
    // Pins answer to a pointer near them: (145,110) is 5 pixels right of the output and (292,220)
    // is 8 pixels left of input 2. Input 1 is just as near in its case but already holds a line,
    // so the cursor stays the ordinary one. The resize point (138,118) lies 2 pixels inside the
    // frame's lower right corner at (140,120).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Going back to the background first makes the pointer enter each place anew, so a cursor
        // left by the case before cannot satisfy the check.
        moveTo({400, 60});
        modelSession().runState = c.running ? RunState::Run : RunState::Stop;
        moveTo(c.at, c.keyState);
        EXPECT_EQ(driver->lastApplied, stdCursors[c.cursor]);
    }

    // Over a pin while the program runs: no line can start, and no name shows.
    modelSession().runState = RunState::Stop;
    // The pointer leaves the line while the program is stopped and comes to the pin only once it
    // runs, so no connect cursor or tip from before can linger.
    moveTo({400, 60});
    modelSession().runState = RunState::Run;
    moveTo({145, 110});
    EXPECT_NE(driver->lastApplied, stdCursors[connectCursor]);
    EXPECT_EQ(ContextView::termTip(), nullptr);
}

TEST_F(WorkAreaInput, APinNamesItselfAndALineShowsItsValue) {
    TestFrame* a = object({100, 100}, 0, 1);
    TestFrame* b = object({300, 200}, 1, 0);
    Connection* line = join(a, 1, b, 1);
    moveTo({145, 110});
    ToolTip* tip = ContextView::termTip();
    ASSERT_NE(tip, nullptr);
    // The tip shows the pin's name with a blank on both sides.
    EXPECT_EQ(std::string(tip->str()), std::string(" ") + a->outputAt(1)->name() + " ");
    // The right edge of the tip ends 4 pixels left of the output at x = 140, so the tip covers the
    // object and leaves the way out of the pin free. Its top is 7 pixels above the pin's y of 110.
    EXPECT_EQ(tip->outsideOrigin(), PackedPoint(140 - tip->outsideExtent().x() - 4, 103)) << "over the object";

    // On the line its pin tip goes; the line is highlighted after a rest, at once with Shift.
    moveTo({221, 160});
    EXPECT_EQ(ContextView::termTip(), nullptr);
    EXPECT_FALSE(line->thickLine());
    // The highlight that normally waits for the pointer to rest is asked for directly, so the test
    // does not depend on time.
    area->doLineHighlight();
    EXPECT_TRUE(line->thickLine());
    moveTo({400, 60});
    EXPECT_FALSE(line->thickLine()) << "leaving it takes the highlight off";
    // Shift skips the wait: the line is thick straight after the move, without a call to
    // doLineHighlight.
    moveTo({221, 160}, mkShift);
    EXPECT_TRUE(line->thickLine());
    EXPECT_EQ(line->sourcePinContainerString(), "nil") << "no value has left the pin yet";
}

TEST_F(WorkAreaInput, LinesAreDeletedByPointingUnlessTheProgramRuns) {
    TestFrame* a = object({100, 100}, 0, 1);
    TestFrame* b = object({300, 200}, 1, 0);
    Connection* line = join(a, 1, b, 1);

    modelSession().runState = RunState::Run;
    bool refused = false;
    // The refusal leaves deleteLine through an escape and not through its result, so the handler
    // has to catch it and note whether the code was 900.
    escGuard([] { ConViewUtils::deleteLine(); }, [&](int code) { refused = code == 900; });
    EXPECT_TRUE(refused);
    EXPECT_EQ(area->lineList()->size(), 1);
    // Shift and Control over the line while running: a press leaves it.
    click({221, 160}, mkShift | mkControl);
    EXPECT_EQ(area->lineList()->size(), 1);
    EXPECT_EQ(linesAt(b, true, 1), 1);
    // Clears the error left by the refusal before the part that is meant to succeed.
    errClear();

    // Six pixels beside the line picks nothing; five pixels picks it.
    modelSession().runState = RunState::Stop;
    // The move, press and release are queued before the call because deleteLine reads them itself
    // to learn which line is meant. The upright part is at x = 220, so 226 is 6 pixels away and
    // 225 is 5.
    send(InputMessage::mouseMove, {.point = {226, 160}});
    send(InputMessage::leftButtonDown, {.point = {226, 160}});
    send(InputMessage::leftButtonUp, {.point = {226, 160}});
    EXPECT_EQ(ConViewUtils::deleteLine(), nullptr);
    EXPECT_EQ(area->lineList()->size(), 1);
    send(InputMessage::mouseMove, {.point = {225, 160}});
    send(InputMessage::leftButtonDown, {.point = {225, 160}});
    send(InputMessage::leftButtonUp, {.point = {225, 160}});
    // The result names the line that was removed, or is null when nothing was picked. It is only
    // compared here, since the line is no longer in the work area.
    EXPECT_EQ(ConViewUtils::deleteLine(), line);
    EXPECT_EQ(area->lineList()->size(), 0);
    // Both ends must forget the line, or a frame would go on holding a line the work area has
    // dropped.
    EXPECT_EQ(linesAt(a, false, 1), 0);
    EXPECT_EQ(linesAt(b, true, 1), 0);
    EXPECT_EQ(lastStatus(), "ready");
}

TEST_F(WorkAreaInput, APressWithShiftAndControlDeletesTheLine) {
    TestFrame* a = object({100, 100}, 0, 1);
    TestFrame* b = object({300, 200}, 1, 0);
    join(a, 1, b, 1);
    // This point is 6 pixels from the line, too far for deleteLine to pick it, yet with Shift and
    // Control held it is near enough. The move comes first so that the line is already under the
    // pointer when the press arrives.
    moveTo({226, 160}, mkShift | mkControl);
    click({226, 160}, mkShift | mkControl);
    EXPECT_EQ(area->lineList()->size(), 0);
    EXPECT_EQ(linesAt(b, true, 1), 0);
}

TEST_F(WorkAreaInput, KeysScrollOnlyWithShiftAndLeaveShortcutsToMenus) {
    TestFrame* f = object({100, 100}, 0, 0);
    area->computeBounds();
    struct Case {
        const char* what;
        int virtualKey;
        const char* text;
        int modifiers;
        bool handled;
        PackedPoint moved;
        bool page = false;  // moved by the extent less 4 on the axes moved names
    };
    const std::vector<Case> cases = {
        {"Left", vkLeft, nullptr, 0, true, {0, 0}},
        {"Shift+Left", vkLeft, nullptr, modifierShift, true, {-10, 0}},
        {"Shift+Down", vkDown, nullptr, modifierShift, true, {0, 10}},
        {"Page Up", vkPrior, nullptr, 0, true, {0, 1}, true},
        {"Shift+Page Down", vkNext, nullptr, modifierShift, true, {-1, 0}, true},
        {"a letter", 0, "a", 0, true, {0, 0}},
        {"Control+C", 0, "\x03", modifierControl, false, {0, 0}},
        {"Return", 0, "\r", 0, false, {0, 0}},
        {"Insert", vkInsert, nullptr, 0, false, {0, 0}},
    };
    // The cases share one frame and their scrolls add up, so each compares with the position just
    // before its own key. A key can be handled without moving anything, as Left without Shift is;
    // a result of false leaves the key to others, as with Control+C and Return.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PackedPoint before = f->outsideOrigin();
        // The scroll bars that come and go change the extent.
        const PackedPoint page = area->extent() - PackedPoint(4, 4);
        // For the page keys, moved holds only a direction. With an extent of 500 by 400, {0, 1}
        // would become (0,396) and {-1, 0} would become (-496,0).
        const PackedPoint moved =
            c.page ? PackedPoint(c.moved.x() * page.x(), c.moved.y() * page.y()) : c.moved;
        if (c.text)
            send(InputMessage::character, {.modifiers = c.modifiers, .text = c.text});
        else
            send(InputMessage::keyDown, {.modifiers = c.modifiers, .virtualKey = c.virtualKey});
        // keyboardEvent works on the event last read, so the queued key must be read first.
        Sensor::readEvent();
        EXPECT_EQ(area->keyboardEvent(), c.handled);
        EXPECT_EQ(f->outsideOrigin() - before, moved);
    }

    // Home brings the objects' top left to 4 pixels inside; End their bottom right.
    send(InputMessage::keyDown, {.virtualKey = vkHome});
    Sensor::readEvent();
    area->keyboardEvent();
    // The only frame is at once the top left and the bottom right of the objects, so its own
    // corners show where Home and End bring them.
    EXPECT_EQ(f->outsideOrigin(), area->origin() + PackedPoint(4, 4));
    send(InputMessage::keyDown, {.virtualKey = vkEnd});
    Sensor::readEvent();
    area->keyboardEvent();
    EXPECT_EQ(f->outsideCorner(), area->origin() + area->extent() - PackedPoint(5, 5));
}

TEST_F(WorkAreaInput, TheWheelScrollsTheWorkAreaUnderThePointerByOneStep) {
    TestFrame* a = object({100, 100}, 0, 1);
    TestFrame* b = object({300, 600}, 1, 0);  // below what the work area shows
    Connection* line = join(a, 1, b, 1);
    area->computeBounds();
    // These two are preconditions: b at y = 600 makes vertical scrolling possible, while nothing
    // lies far enough to the side for horizontal scrolling.
    ASSERT_TRUE(area->vScrollShowing());
    ASSERT_FALSE(area->hScrollShowing());
    const PackedPoint before = a->outsideOrigin(), start = line->startPt();
    // Over a frame: the frame does not scroll, the work area behind it does.
    send(InputMessage::wheel, {.point = {120, 110}, .wheelNotches = -1});
    dispatchAll();
    EXPECT_EQ(a->outsideOrigin(), before - PackedPoint(0, 10));
    EXPECT_EQ(line->startPt(), start - PackedPoint(0, 10)) << "the lines follow";
    send(InputMessage::wheel, {.point = {400, 60}, .wheelNotches = 1});
    dispatchAll();
    EXPECT_EQ(a->outsideOrigin(), before);
    // Sideways there is nothing to scroll.
    send(InputMessage::wheel, {.point = {400, 60}, .keyState = mkShift, .wheelNotches = 1});
    dispatchAll();
    EXPECT_EQ(a->outsideOrigin(), before);
}

TEST_F(WorkAreaInput, AScrollThatWouldLeaveTheCoordinateRangeIsRefused) {
    TestFrame* f = object({100, 100}, 0, 0);
    area->computeBounds();
    const PackedPoint before = f->outsideOrigin();
    const int beeps = driver->beeps;
    // The frame would land at x = 100 + 32700 = 32800, beyond 32767, the largest signed 16-bit
    // number. The scroll is refused as a whole with one beep and the frame stays put. The opposite
    // scroll ends at 100 - 32000 = -31900 and is carried out.
    area->scroll(32700, 0);
    EXPECT_EQ(f->outsideOrigin(), before);
    EXPECT_EQ(driver->beeps, beeps + 1);
    area->scroll(-32000, 0);
    EXPECT_EQ(f->outsideOrigin(), before - PackedPoint(32000, 0)) << "within the range it scrolls";
}

TEST_F(WorkAreaInput, WorkAreasAreFoundAcrossWindowsOnlyWhereTheyMayBeChanged) {
    // The second argument says whether the caller means to change what it finds. An imported
    // context is still found when it is false, but gives null when it is true.
    EXPECT_EQ(ConViewUtils::contextContainingPtWillModify({400, 60}, true), area);
    EXPECT_EQ(ConViewUtils::contextContainingPtWillModify({750, 550}, false), nullptr) << "outside every window";
    ctx->isImported(true);
    EXPECT_EQ(ConViewUtils::contextContainingPtWillModify({400, 60}, false), area);
    EXPECT_EQ(ConViewUtils::contextContainingPtWillModify({400, 60}, true), nullptr);
    ctx->isImported(false);
    // A view floating over the place hides the work area below it.
    View* floating = View::new_();
    // The view covers (350,40) to (450,140), so the tested point (400,60) lies under it. Being
    // attached to the driver, it stands beside the windows and not inside one.
    floating->outsideOrigin({350, 40});
    floating->outsideExtent({100, 100});
    floating->attachTo(driver);
    EXPECT_EQ(ConViewUtils::contextContainingPtWillModify({400, 60}, false), nullptr);
    // Taken off the driver before it is freed, so the driver is not left with a pointer to it.
    floating->removeFromSuperView();
    floating->free();
}

TEST_F(WorkAreaInput, OneFoundObjectAtATimeAndNoneOnceFreed) {
    TestFrame* a = object({100, 100}, 0, 0);
    TestFrame* b = object({200, 100}, 0, 0);
    // Highlighting takes the model object and marks the frame that shows it. Marking another one
    // takes the mark off the frame before.
    ConViewUtils::highlightObject(a->device());
    EXPECT_TRUE(a->isFound());
    ConViewUtils::highlightObject(b->device());
    EXPECT_FALSE(a->isFound());
    EXPECT_TRUE(b->isFound());
    NPortDevice* model = b->device();
    // The frame leaves the work area first, then the view is freed, and the model last, since the
    // frame refers to it.
    area->removeDevice(b);
    b->free();
    model->free();
    EXPECT_EQ(ConViewUtils::lastFoundObject(), nullptr);
    // Marking a new object would normally unmark the last one; this must work although that frame
    // has been freed.
    ConViewUtils::highlightObject(a->device());
    EXPECT_TRUE(a->isFound());
    ConViewUtils::unHighlightLastFoundObject();
    EXPECT_FALSE(a->isFound());
}

}  // namespace
}  // namespace qel
