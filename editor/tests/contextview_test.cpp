/*
 * Checks a work area as a live view: the bounds and scroll bars that follow from its frames, the
 * lines that keep to their pins, the pin, frame or line found at a point, and what is painted. The
 * scenes come from the shared fixture: object() adds a frame, contextInput() and contextOutput()
 * add pins of the context window, and join() draws a line between two ends. Frames overlap in the
 * order they were added, the latest in front, and hit testing depends on it. Painting is read from
 * the driver's text log, which is emptied before the step under test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/tests/workareatesting.h"
#include "model/outputterm.h"
#include "runtime/collection.h"
#include "toolkit/region.h"
#include "toolkit/tests/widgetfixture.h"

namespace qel {
namespace {

using WorkAreas = WorkAreaTest;

// Keeps the log entries that begin with prefix, in their order. rfind with position 0 can match
// only at the start, so the prefix appearing later in an entry does not count.
std::vector<std::string> only(const std::vector<std::string>& log, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& l : log)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

TEST_F(WorkAreas, StartEmptyAndKeepTheBoundsOfWhatTheyHold) {
    EXPECT_EQ(area->outsideExtent(), PackedPoint(600, 350));
    EXPECT_EQ(area->borderWidth(), 2);
    // The list is null, not empty, until a first line is added, so callers have to test for null
    // before asking its size.
    EXPECT_EQ(area->lineList(), nullptr);
    area->computeBounds();
    const PackedPoint base = area->View3d::defaultExtent();
    EXPECT_EQ(area->defaultExtent(), base + PackedPoint(250, 175));
    EXPECT_EQ(area->dataRight() - area->dataLeft(), 0);

    // An object from 20 to 59 and a line from it to a pin of the context window: the line
    // does not widen the bounds.
    TestFrame* f = object({20, 30}, 0, 1);
    join(f, 1, contextOutput(), 1);
    area->computeBounds();
    // The bounds are measured from the inside origin, 2 within the border: 20 - 2 = 18 on the
    // left, 59 - 2 = 57 on the right, and 49 - 2 = 47 below for a frame 20 high that starts at 30.
    EXPECT_EQ(area->dataLeft() - area->origin().x(), 18);
    EXPECT_EQ(area->dataRight() - area->origin().x(), 57);
    EXPECT_EQ(area->dataBottom() - area->origin().y(), 47);
    EXPECT_EQ(area->defaultExtent(), base + PackedPoint(250, 175));

    area->clear();
    EXPECT_EQ(area->numDevices(), 0);
    // Clearing brings back the null list of a new work area, unlike removing the last line, which
    // leaves an empty one.
    EXPECT_EQ(area->lineList(), nullptr);
    EXPECT_EQ(area->dataRight() - area->dataLeft(), 0);
}

TEST_F(WorkAreas, ScrollTheirLinesAndAnchorWithTheFrames) {
    TestFrame* a = object({20, 30}, 0, 1);
    TestFrame* b = object({200, 30}, 1, 0);
    Connection* line = join(a, 1, b, 1);
    const PackedPoint start = line->startPt(), anchor = area->anchorPt();
    area->scroll(0, 0);
    EXPECT_EQ(line->startPt(), start);
    area->scroll(10, -5);
    EXPECT_EQ(line->startPt(), start + PackedPoint(10, -5));
    // The frame has moved by the same amount, so asking it for its pin now proves that line and
    // frame went together.
    EXPECT_EQ(line->startPt(), a->locationOfOutput(1)) << "the line stays on its pin";
    EXPECT_EQ(area->anchorPt(), anchor + PackedPoint(10, -5));
}

TEST_F(WorkAreas, KeepLinesAtTheContextsPinsOnThemWhenResized) {
    TermView* out = contextOutput();
    TestFrame* a = object({20, 30}, 0, 1);
    TestFrame* b = object({100, 30}, 1, 0);
    Connection* toEdge = join(a, 1, out, 1);
    Connection* inside = join(a, 1, b, 1);
    const PackedPoint insideEnd = inside->endPt();
    area->outsideExtent({700, 350});
    area->extent(area->extent());
    // Lines between two frames are left as they are; only an end on a pin of the context window is
    // moved. With the width now 700, that pin stands at column 699, and the line's end has to
    // follow it there.
    area->updateInternalLinesRepaint(false);
    EXPECT_EQ(toEdge->endPt(), out->locationOfInput(1));
    EXPECT_EQ(toEdge->endPt().x(), 699) << "the view's last column";
    EXPECT_EQ(inside->endPt(), insideEnd);
    EXPECT_EQ(area->lastLineExtent(), area->extent());
}

TEST_F(WorkAreas, RemoveLinesWithoutUnjoiningThem) {
    TestFrame* a = object({20, 30}, 0, 1);
    TestFrame* b = object({200, 30}, 1, 0);
    Connection* line = join(a, 1, b, 1);
    // Only the work area's list loses the line. The pin views still hold it and the objects in the
    // model stay connected, which the next checks confirm.
    area->removeLine(line);
    EXPECT_EQ(area->lineList()->size(), 0);
    EXPECT_EQ(b->device()->inputAt(1)->sourceDevice(), a->device());
    EXPECT_EQ(linesAt(b, true, 1), 1);
    // Once off the list, the line is the test's to take apart: it is unhooked from its pins first,
    // so that neither frame is left holding a freed line.
    line->disconnectDevices();
    line->free();
}

TEST_F(WorkAreas, FindTheFrameOfAnObjectAndFreeIt) {
    TestFrame* a = object({20, 30}, 0, 1);
    object({200, 30}, 1, 0);
    auto* other = static_cast<FakeKind*>(make<FakeKind>());
    EXPECT_EQ(area->presentationViewFor(a->device()), a);
    EXPECT_EQ(area->presentationViewFor(other), nullptr);
    // The object is noted first, because its frame is gone after freeViewsOf and can no longer be
    // asked for it.
    NPortDevice* shown = a->device();
    area->freeViewsOf(shown);
    EXPECT_EQ(area->numDevices(), 1);
    EXPECT_EQ(area->presentationViewFor(shown), nullptr);
}

// An open view takes the place of its icon around the same body centre, so an icon at
// the top left opens past the area's edges; the scroll bars must then reach the rest.
TEST_F(WorkAreas, AnIconOpenedAtTheTopLeftStandsPastTheEdgesWhereTheScrollBarsReachIt) {
    area->attachTo(driver);  // a frame that is not shown leaves the bounds to its caller
    TestFrame* f = object(area->origin() + PackedPoint(4, 4), 1, 1);
    f->iconView(View::new_());
    f->openView(View::new_());
    // Around one centre, a body of 200 by 120 reaches 80 further left and 45 further up than one
    // of 40 by 30, far more than the 4 pixels the icon has to spare.
    f->openViewIfExists()->outsideExtent({200, 120});
    f->setClientView(clientIcon);
    f->clientViewExtent({40, 30});
    // Bounds taken with the icon showing need no scroll bars, so any that appear later are due to
    // the opening alone.
    area->computeBounds();
    ASSERT_FALSE(area->vScrollShowing());
    ASSERT_FALSE(area->hScrollShowing());
    const PackedPoint centre = f->pinCenter();

    f->open();
    ASSERT_EQ(f->clientType(), clientOpen);
    EXPECT_EQ(f->pinCenter(), centre);
    EXPECT_LT(f->outsideOrigin().x(), area->left());
    EXPECT_LT(f->outsideOrigin().y(), area->top());
    EXPECT_TRUE(area->vScrollShowing());
    EXPECT_TRUE(area->hScrollShowing());

    area->scrollHomeUp();
    area->scrollHomeLeft();
    EXPECT_GE(f->outsideOrigin().x(), area->left());
    EXPECT_GE(f->outsideOrigin().y(), area->top());
    EXPECT_LE(f->outsideCorner().x(), area->right());
    EXPECT_LE(f->outsideCorner().y(), area->bottom());
}

// Two overlapping frames, a third one to their right, a pin on each side of the context window and
// one line. Since b is added after a, it lies in front and covers part of it.
class HitTests : public WorkAreaTest {
protected:
    void SetUp() override {
        WorkAreaTest::SetUp();
        a = object({100, 100}, 2, 1);  // 100..140 x 100..130
        c = object({300, 100}, 1, 0);
        b = object({110, 105}, 1, 1);  // in front of a: 110..150 x 105..125
        in = contextInput();
        out = contextOutput();
        line = join(a, 1, c, 1);
    }
    TestFrame *a = nullptr, *b = nullptr, *c = nullptr;
    TermView *in = nullptr, *out = nullptr;
    Connection* line = nullptr;
};

TEST_F(HitTests, AnswerThePinFrameOrLineAtAPoint) {
    enum Ask { input, output, frame, nearLine };
    struct Case {
        const char* what;
        Ask ask;
        PackedPoint p;
        LineEnd* end;
        // The pin expected with end, -1 when none is found. It is compared only for the input and
        // output questions.
        std::int16_t pin;
    };
    const std::vector<Case> cases = {
        {"an input of the front frame hides a nearer one behind it", input, {119, 106}, b, 0},
        {"an input of the frame behind, outside the front one", input, {101, 111}, a, 1},
        {"a free output of the context ends a line", input, {590, 121}, out, 1},
        {"an output of the frame under the point", output, {145, 112}, b, 1},
        {"an input of the context starts a line", output, {5, 121}, in, 1},
        {"no output lies near empty space", output, {400, 400}, nullptr, -1},
        {"the front frame", frame, {119, 106}, b, 0},
        {"the frame behind where the front one does not cover it", frame, {101, 101}, a, 0},
        {"no frame in empty space", frame, {500, 500}, nullptr, 0},
        {"the line near a point", nearLine, {220, 113}, nullptr, 0},
    };
    for (const Case& k : cases) {
        switch (k.ask) {
        case input:
        case output: {
            const PinHit hit = k.ask == input ? area->findInputNearest(k.p) : area->findOutputNearest(k.p);
            EXPECT_EQ(hit.end, k.end) << k.what;
            EXPECT_EQ(hit.pin, k.pin) << k.what;
            if (hit.end) {
                // A hit must give the pin's own place rather than the point asked about, so that a
                // line drawn to it ends exactly on the pin.
                const PackedPoint at = k.ask == input ? k.end->locationOfInput(k.pin) : k.end->locationOfOutput(k.pin);
                EXPECT_EQ(hit.location, at) << k.what;
            }
            break;
        }
        // The table holds a LineEnd while the answer is a View, hence the dynamic_cast; a null end
        // stays null and stands for empty space.
        case frame: EXPECT_EQ(area->deviceContainingPt(k.p), dynamic_cast<View*>(k.end)) << k.what; break;
        case nearLine: EXPECT_EQ(area->lineNearWillModify(k.p, false), line) << k.what; break;
        }
    }
}

TEST_F(HitTests, FindNoPinInAnImportedContextUnlessAsked) {
    ctx->isImported(true);
    EXPECT_EQ(area->findInputNearest({101, 111}).end, nullptr);
    EXPECT_EQ(area->findOutputNearest({145, 112}).end, nullptr);
    // The absolute search passes over the imported flag and still finds the pin that the ordinary
    // search has just refused.
    EXPECT_EQ(area->findAbsoluteInputNearest({101, 111}).end, a);
    ctx->isImported(false);
}

TEST_F(HitTests, KeepTheNearestLineWhateverAFrameAskedLaterAnswers) {
    // Two open user objects away from the point: the front one holds a line near it, the
    // one behind a line far from it.
    auto innerArea = [&](PackedPoint from, PackedPoint to) {
        auto* v = ContextView::new_();
        areas.push_back(v);
        auto* l = Connection::new_();
        l->addPoint(from)->addPoint(to);
        v->addLine(l);
        return v;
    };
    b->inner = innerArea({0, 400}, {100, 400});
    a->inner = innerArea({0, 600}, {100, 600});
    // With the fixture's own line gone, only the two inner lines can be the answer.
    area->removeLine(line);
    line->disconnectDevices();
    line->free();
    Connection* nearest = static_cast<Connection*>(b->inner->lineList()->at(0));
    // The front frame's line runs at y 400, 5 away from the point, and the other at y 600, 195
    // away. The farther answer must not replace the nearer one.
    EXPECT_EQ(area->lineNearWillModify({50, 405}, false), nearest);
    area->clear();
    EXPECT_EQ(area->lineNearWillModify({50, 405}, false), nullptr) << "an empty work area has no line";
}

TEST_F(WorkAreas, PaintTheContextsDataPinMarksAndTheirLines) {
    area->attachTo(driver);
    contextInput();
    contextInput();
    ctx->inputAt(2)->pinType(PIN_CONTROL);
    contextOutput();
    contextOutput(true);
    TestFrame* a = object({20, 30}, 0, 1);
    TestFrame* b = object({200, 30}, 1, 0);
    join(a, 1, b, 1);
    // Drops what was logged while the scene was built, so that the log read next comes from
    // displayAtSize alone.
    driver->takeLog();
    area->displayAtSize(area->outsideOrigin(), area->outsideExtent());
    const std::vector<std::string> log = driver->takeLog();
    const std::string pin = " c" + std::to_string(color("Object Pin"));
    // One mark on each edge: none for the control input and the exception output.
    EXPECT_EQ(only(log, "fill" + pin + " 0,"), std::vector<std::string>{"fill" + pin + " 0,117+2,7 r3"});
    // The mark is 2 wide, so on a view 600 wide it starts at 598 to end on the last column.
    EXPECT_EQ(only(log, "fill" + pin + " 598,"), std::vector<std::string>{"fill" + pin + " 598,117+2,7 r3"});
    const std::string ink = " c" + std::to_string(Connection::colorOf(Connection::Hue::plain));
    // The first frame's output lies at 20 + 40 = 60 across and 30 + 10 = 40 down, and the second
    // frame's input at its left edge, 200.
    EXPECT_EQ(only(log, "line 60,40"), std::vector<std::string>{"line 60,40 200,40" + ink + " t1 r3"});
    area->removeFromSuperView();
    driver->takeLog();
    area->displayAtSize(area->outsideOrigin(), area->outsideExtent());
    EXPECT_TRUE(driver->takeLog().empty()) << "a work area off its window paints nothing";
}

}  // namespace
}  // namespace qel
