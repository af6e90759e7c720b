/*
 * Checks the text form of a work area: what is saved must read back as the same view and save as
 * the same text, and a bad entry must cost no more than itself. Places in the text are offsets
 * from the anchor, and the anchor is an offset from the view's inside origin, 2 in from its
 * corner; the sums are held to the 16-bit range. Problems met while reading collect in the
 * cautions list, so tests that read several texts clear it in between. Objects are made first,
 * since the text refers to them by number and does not create them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/connection.h"
#include "editor/tests/workareatesting.h"
#include "runtime/collection.h"
#include "runtime/testsupport/golden.h"
#include "runtime/testsupport/testpaths.h"

namespace qel {
namespace {

// Adds to the shared work area fixture a sample with lines of each kind of end, frame to frame and
// frame to context pin, and helpers to pick apart the saved text and the frames read from it.
class WorkAreaFiles : public WorkAreaTest {
protected:
    // Three objects, a context input and output, lines between all of them, the first
    // frame brought to the front.
    void buildSample() {
        TermView* in = contextInput();
        TermView* out = contextOutput();
        TestFrame* a = object({30, 40}, 1, 2);
        TestFrame* b = object({150, 40}, 2, 1);
        TestFrame* c = object({300, 120}, 1, 0);
        join(in, 1, a, 1);
        join(a, 1, b, 2);
        join(a, 2, b, 1);
        join(b, 1, c, 1);
        // Pin 0 is joined as well, so that the sample covers it beside the pins numbered from 1.
        join(a, 0, c, 0);
        join(b, 1, out, 1);
        // The last subview is the one in front. The frames now stand in the order b, c, a, which
        // differs from the order of their objects and so has to be saved.
        area->subViews()->moveToLast(a);
        area->computeBounds();
    }
    // Splits the text from the stacking order to its end into lines, so a match also proves that
    // nothing follows it. The keyword must be there: with find returning npos, substr would throw.
    static std::vector<std::string> stackingLines(const std::string& text) {
        std::vector<std::string> lines;
        const auto start = text.find("(stackingOrder");
        std::string rest = text.substr(start);
        for (std::size_t at = 0; at < rest.size();) {
            const auto end = rest.find('\n', at);
            lines.push_back(rest.substr(at, end - at));
            // Without a further newline the rest is the last line and the loop ends. A newline at
            // the very end adds no empty line.
            at = end == std::string::npos ? rest.size() : end + 1;
        }
        return lines;
    }
    TestFrame* frame(ContextView* v, int i) { return static_cast<TestFrame*>(v->deviceAt(i)); }
};

TEST_F(WorkAreaFiles, AreWrittenAndReadBackUnchanged) {
    buildSample();
    const std::string text = saved(area);
    // The saved text is also held against a stored file, since a round trip alone would not notice
    // a change made alike to writing and reading.
    expectGolden(std::string(testDataDir()) + "/workarea.txt", text);
    // The context window's pins are shared: they let go of the first work area's lines.
    for (TermView* v : carrier.ins) v->freeConnections();
    for (TermView* v : carrier.outs) v->freeConnections();
    area->clear();
    ContextView* copy = readInto(text);
    EXPECT_EQ(saved(copy), text);
    EXPECT_TRUE(cautions.cautions.empty()) << cautions.cautions.front();
    // The lines hang on the new frames' pins and the context's pin views.
    ASSERT_EQ(copy->lineList()->size(), 6);
    // Frame 2 is the front one, and it must show object 0, which the sample brought forward.
    TestFrame* front = frame(copy, 2);
    EXPECT_EQ(front->device(), ctx->deviceAt(0));
    EXPECT_EQ(linesAt(front, true, 1), 1);
    // Outputs 0, 1 and 2 of the first object carry one line each, to c, b and b, which makes 3.
    EXPECT_EQ(linesAt(front, false, 0) + linesAt(front, false, 1) + linesAt(front, false, 2), 3);
    EXPECT_NE(carrier.outs[0]->inputConnectionAt(1), nullptr);
    // A line whose ends were not both found would be waiting here.
    EXPECT_EQ(copy->pendingLines()->size(), 0);
}

TEST_F(WorkAreaFiles, WriteTheStackingOrderTenNumbersALine) {
    object({0, 0}, 0, 0);
    // The entry is left out altogether for a single frame.
    EXPECT_EQ(saved(area).find("stackingOrder"), std::string::npos) << "one object has no order to keep";
    for (int i = 1; i < 25; ++i) object({static_cast<std::int16_t>(50 * i), 0}, 0, 0);
    // The frame at the back is written first, so moving object 24 there puts its number at the
    // head. The 25 numbers then fill rows of 10, 10 and 5.
    area->subViews()->moveToFirst(area->deviceAt(24));
    EXPECT_EQ(stackingLines(saved(area)), (std::vector<std::string>{"(stackingOrder 24 0 1 2 3 4 5 6 7 8",
                                                                     "  9 10 11 12 13 14 15 16 17 18",
                                                                     "  19 20 21 22 23)"}));
}

TEST_F(WorkAreaFiles, WithoutAnAnchorTakeTheFirstFramesPinCentre) {
    object({0, 0}, 1, 1);
    object({0, 0}, 1, 1);
    ContextView* v = readInto(
        "(configuration\n (devCarrierFor 0 (origin 70 30))\n (devCarrierFor 1 (origin 200 30))\n"
        " (connect D0:1 D1:1 (points 2 110 40 200 40)))\n");
    EXPECT_EQ(frame(v, 0)->outsideOrigin(), PackedPoint(70, 30));
    // With no anchor given, the places are taken as they stand. The anchor then becomes the centre
    // of the first frame, 40 by 20 at (70, 30): 70 + 20 = 90 and 30 + 10 = 40.
    EXPECT_EQ(v->anchorPt(), PackedPoint(90, 40));
    EXPECT_TRUE(v->anchorValid());
    ASSERT_NE(v->lineList(), nullptr) << ::testing::PrintToString(cautions.cautions);
    ASSERT_EQ(v->lineList()->size(), 1);
    // Taking on the anchor must not shift what was read: the line still starts at 110, the right
    // edge of the first frame.
    EXPECT_EQ(static_cast<Connection*>(v->lineList()->at(0))->startPt(), PackedPoint(110, 40));
}

TEST_F(WorkAreaFiles, HangALineReadWithoutPointsOnBothPins) {
    object({0, 0}, 0, 1);
    object({100, 0}, 1, 0);
    ContextView* v = readInto("(anchorPt 0 0)(configuration (devCarrierFor 0 (origin 10 20)) (devCarrierFor 1 (origin 100 50))\n"
                              " (connect D0:1 D1:1))\n");
    ASSERT_NE(v->lineList(), nullptr);
    auto* line = static_cast<Connection*>(v->lineList()->at(0));
    // With no points to go by, the ends come from the pins of the frames just read, at the places
    // given in the text and not where the objects were first put.
    EXPECT_EQ(line->startPt(), frame(v, 0)->locationOfOutput(1));
    EXPECT_EQ(line->endPt(), frame(v, 1)->locationOfInput(1));
}

TEST_F(WorkAreaFiles, KeepLinesToMissingEndsAside) {
    object({0, 0}, 0, 1);
    object({100, 0}, 0, 0);
    object({200, 0}, 3, 0);
    ContextView* v = readInto(
        "(configuration (devCarrierFor 0) (devCarrierFor 1) (devCarrierFor 2)\n"
        " (connect D0:1 D2:5 (points 2 0 0 5 5))\n (connect X41:1 D2:1 (points 2 0 0 5 5))\n"
        " (connect D0:1 Z2:1 (points 2 0 0 5 5)))\n");
    // None of the three lines can be shown, so no line list is made. They wait among the pending
    // lines, with what is known of their ends, and bring no caution.
    EXPECT_EQ(v->lineList(), nullptr);
    ASSERT_EQ(v->pendingLines()->size(), 3);
    // Object 2 has only 3 inputs, so pin 5 is beyond them. The line is kept under the object's ID
    // number, since the 2 in the text is merely its position in this block.
    auto* beyond = static_cast<Connection*>(v->pendingLines()->at(0));
    EXPECT_EQ(beyond->destType(), LineEndKind::missingDevice);
    EXPECT_EQ(beyond->missingDestDevice(), ctx->deviceAt(2)->IDNumber()) << "the object's number, never its pin's";
    EXPECT_EQ(beyond->destPin(), 5);
    auto* missing = static_cast<Connection*>(v->pendingLines()->at(1));
    EXPECT_EQ(missing->sourceType(), LineEndKind::missingDevice);
    // After an X the number is already the ID of an object that is not there, and it is taken over
    // as it is.
    EXPECT_EQ(missing->missingSourceDevice(), 41);
    EXPECT_EQ(static_cast<Connection*>(v->pendingLines()->at(2))->destType(), LineEndKind::missingOutput);
    EXPECT_TRUE(cautions.cautions.empty());
}

// Each entry is tried on a line of its own between good ones, and has to yield exactly one caution
// with the right line number. Numbers too large for 32 bits must be reported in full, not wrapped
// round to an object that exists.
TEST_F(WorkAreaFiles, DropBadEntriesWithACautionAndReadOn) {
    struct Case {
        const char* entry;
        const char* caution;
    };
    const std::vector<Case> cases = {
        {"(devCarrierFor 99)", "line 2: ignoring the frame of object 99: no object has that number"},
        {"(devCarrierFor 0)", "line 2: ignoring a second frame of object 0"},
        {"(devCarrierFor 99999999999)", "line 2: ignoring the frame of object 99999999999: no object has that number"},
        {"(connect D7:1 D1:1)", "line 2: ignoring a line: its source is no object with a frame"},
        {"(connect D99999999999:1 D1:1)", "line 2: ignoring a line: its source is no object with a frame"},
        {"(connect D0:9 D1:1)", "line 2: ignoring a line: its source pin is not there"},
        {"(connect D0:1 D5:1)", "line 2: ignoring a line: its destination is no object with a frame"},
        {"(connect Q0:1 D1:1)", "line 2: unrecognized connection descriptor"},
        {"(connect I5:1 D1:1)", "line 2: ignoring a line: its source is no input of the context"},
        {"(connect D0:1 O0:1)", "line 2: ignoring a line: its destination is no output of the context"},
        {"(connect D0:1 D1:1)", "line 3: ignoring a line: its destination pin has a line already"},
        {"(wire D0:1 D1:1)", "line 2: ignoring unknown keyword 'wire'"},
    };
    object({0, 0}, 0, 1);
    object({100, 0}, 1, 0);
    contextInput();
    contextOutput();
    for (const Case& c : cases) {
        cautions.cautions.clear();
        ContextView* v = readInto(std::string("(anchorPt 0 0)(configuration (devCarrierFor 0) (devCarrierFor 1)\n") + c.entry +
                                  "\n(connect D0:1 D1:1 (points 2 40 10 100 10)))");
        EXPECT_EQ(cautions.cautions, std::vector<std::string>{c.caution}) << c.entry;
        EXPECT_EQ(v->numDevices(), 2) << c.entry;
        // One line remains in each case, whichever of the two it was. The null test keeps a
        // failure from ending in a crash.
        EXPECT_EQ(v->lineList() ? v->lineList()->size() : 0, 1) << c.entry << ": the good entries are read";
    }
}

TEST_F(WorkAreaFiles, ClampPlacesOutOfRangeAndSkipBadStackingEntries) {
    object({0, 0}, 0, 1);
    object({0, 0}, 1, 0);
    ContextView* v = readInto(
        "(anchorPt 99999 -99999)(bg 3 4 5)\n(configuration (devCarrierFor 0 (origin 10 -10)) (devCarrierFor 1))\n"
        "(stackingOrder 1 x 7 -1 0)");
    // The anchor is read relative to the view's inside origin, (2,2) within its border.
    EXPECT_EQ(v->anchorPt(), PackedPoint(32767, -32768));
    // Object 0 is second in the order read. Its offset (10, -10) leads past both edges from an
    // anchor already at the corner of the range, so it is held there.
    EXPECT_EQ(frame(v, 1)->outsideOrigin(), PackedPoint(32767, -32768));
    EXPECT_EQ(frame(v, 0)->device(), ctx->deviceAt(1)) << "the order read: object 1 first";
    // An entry gives a single clamping caution even when both its coordinates are out of range,
    // while each bad stacking number is reported by itself.
    EXPECT_EQ(cautions.cautions,
              (std::vector<std::string>{"line 1: a coordinate out of range was clamped",
                                        "line 2: a coordinate out of range was clamped",
                                        "line 3: ignoring the stacking entry x", "line 3: ignoring the stacking entry 7",
                                        "line 3: ignoring the stacking entry -1"}));
    // Places relative to a clamped anchor are written whole and read back where they were.
    const std::string text = saved(v);
    // The places are copied before the clear, so the comparison below does not depend on the
    // frames of the first reading.
    const PackedPoint anchor = v->anchorPt(), first = frame(v, 0)->outsideOrigin(), second = frame(v, 1)->outsideOrigin();
    area->clear();
    ContextView* copy = readInto(text);
    EXPECT_EQ(copy->anchorPt(), anchor);
    EXPECT_EQ(frame(copy, 0)->outsideOrigin(), first);
    EXPECT_EQ(frame(copy, 1)->outsideOrigin(), second);
    EXPECT_EQ(saved(copy), text);
}

// A line's points are written relative to the anchor, which may lie far off on the other
// side: each reads back where it was, not clamped before the anchor is added.
TEST_F(WorkAreaFiles, ReadLinePointsFarFromTheAnchorWhereTheyWere) {
    object({0, 0}, 0, 1);
    object({100, 0}, 1, 0);
    ContextView* v = readInto(
        "(anchorPt -32770 0)(configuration (devCarrierFor 0) (devCarrierFor 1)\n"
        "(connect D0:1 D1:1 (points 3 0 0 65535 32765 0 0)))");
    // The border brings the anchor just into range: -32770 + 2 = -32768 and 0 + 2 = 2.
    ASSERT_EQ(v->anchorPt(), PackedPoint(-32768, 2));
    ASSERT_EQ(v->lineList()->size(), 1);
    auto* line = static_cast<Connection*>(v->lineList()->at(0));
    // The sums are 65535 - 32768 = 32767 and 32765 + 2 = 32767. Had the offset been cut to 32767
    // before adding, x would have come out as -1.
    EXPECT_EQ(line->pointList()[1], PackedPoint(32767, 32767));
    EXPECT_TRUE(cautions.cautions.empty()) << cautions.cautions.front();
    const std::string text = saved(v);
    for (TermView* t : carrier.ins) t->freeConnections();
    area->clear();
    ContextView* copy = readInto(text);
    ASSERT_EQ(copy->lineList()->size(), 1);
    EXPECT_EQ(static_cast<Connection*>(copy->lineList()->at(0))->pointList()[1], PackedPoint(32767, 32767));
    EXPECT_EQ(saved(copy), text);
}

// The view's border is added to the anchor before it is clamped: an anchor at an edge of
// the range is written beyond it and must read back at that edge, not a border inside.
TEST_F(WorkAreaFiles, ReadAnAnchorAtTheEdgeOfTheRangeWhereItWas) {
    struct Case {
        const char* anchor;
        PackedPoint expected;
        // Whether reading should report a clamped coordinate; one caution covers both.
        bool clamped;
    };
    // The first two rows land exactly on the edges, as -32770 + 2 = -32768 and 32765 + 2 = 32767,
    // and the third misses each by one. The fourth holds the limits of a 64-bit integer, where
    // adding the border must not overflow, and the last has numbers that do not fit 64 bits at
    // all.
    const Case cases[] = {
        {"-32770 32765", {-32768, 32767}, false},
        {"32765 -32770", {32767, -32768}, false},
        {"-32771 32766", {-32768, 32767}, true},
        {"-9223372036854775808 9223372036854775807", {-32768, 32767}, true},
        {"99999999999999999999 -99999999999999999999", {32767, -32768}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anchor);
        cautions.cautions.clear();
        ContextView* v = readInto(std::string("(anchorPt ") + c.anchor + ")");
        EXPECT_EQ(v->anchorPt(), c.expected);
        EXPECT_EQ(cautions.cautions.size(), c.clamped ? 1U : 0U);
        const std::string text = saved(v);
        area->clear();
        cautions.cautions.clear();
        ContextView* copy = readInto(text);
        EXPECT_EQ(copy->anchorPt(), c.expected);
        // Once clamped, the anchor is written as an offset that fits, so the second reading has
        // nothing to report.
        EXPECT_TRUE(cautions.cautions.empty());
        EXPECT_EQ(saved(copy), text);
        area->clear();
    }
}

// A work area never writes its origin, so one read is not taken: the anchor, frames and
// lines stay where the rest of the block puts them, and what is written then reads back
// as the same text, also near the edge of the range.
TEST_F(WorkAreaFiles, AnOriginReadInTheBlockMovesNothing) {
    object({0, 0}, 0, 1);
    object({100, 0}, 1, 0);
    struct Case {
        const char* text;
        // Set where frames, if the text has any, are given no place of their own; the texts
        // without a configuration simply have none to check.
        bool framesAtAnchor;
    } cases[] = {
        {"(anchorPt 10 20)(origin 5 9)", true},
        {"(anchorPt 0 -40000)(origin 0 9)", true},
        {"(anchorPt 0 -32760)(geometry 0 -20 600 350)", true},
        {"(anchorPt 10 20)(configuration (devCarrierFor 0) (devCarrierFor 1)\n"
         "(connect D0:1 D1:1 (points 2 0 0 30 0)))(origin 5 9)",
         true},
        {"(anchorPt 1 -40000)\n(origin 2 9)\n(configuration (devCarrierFor 0 (origin 3 -700)) (devCarrierFor 1))",
         false},
        {"(anchorPt 1 0)\n(origin 2 -9)\n(configuration (devCarrierFor 0 (origin 3 -32770)) (devCarrierFor 1))", false},
    };
    // Noted before anything is read, as the place that each view must still have afterwards.
    const PackedPoint origin = area->origin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ContextView* v = readInto(c.text);
        EXPECT_EQ(v->origin(), origin);
        // Frames read without a place stand at the anchor.
        for (int i = 0; c.framesAtAnchor && i < v->numDevices(); ++i)
            EXPECT_EQ(frame(v, i)->outsideOrigin(), v->anchorPt());
        const std::string text = saved(v);
        for (TermView* t : carrier.ins) t->freeConnections();
        area->clear();
        ContextView* copy = readInto(text);
        // Comparing the texts also covers the rows with placed frames, whose positions are not
        // checked one by one.
        EXPECT_EQ(saved(copy), text);
        for (TermView* t : carrier.ins) t->freeConnections();
        area->clear();
    }
}

// The frames and lines of a block are placed against the anchor in force when they are
// read: a later anchor is dropped with a caution, so their offsets stay ones that read back.
TEST_F(WorkAreaFiles, IgnoreAnAnchorReadAfterTheFramesWithACaution) {
    object({0, 0}, 0, 1);
    const std::string second = "ignoring a second anchor point";
    struct Case {
        const char* text;
        // The expected places include the border: (5, 5) gives (7, 7), and (0, -40000) gives x 2
        // and a y clamped to -32768. In the last row the anchor is the frame's pin centre, 0 + 20
        // and 30000 + 10.
        PackedPoint anchor, frameAt;
        std::vector<std::string> cautions;
    } cases[] = {
        {"(anchorPt 0 -40000)\n(configuration (devCarrierFor 0))\n(anchorPt 0 0)", {2, -32768}, {2, -32768},
         {"line 1: a coordinate out of range was clamped", "line 3: " + second}},
        {"(anchorPt 5 5)\n(anchorPt 0 -40000)", {7, 7}, {}, {"line 2: " + second}},
        // Without an anchor of its own the block takes the first frame's pin centre.
        {"(configuration (devCarrierFor 0 (origin 0 30000)))\n(anchorPt 0 -30000)", {20, 30010}, {0, 30000},
         {"line 2: " + second}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        cautions.cautions.clear();
        ContextView* v = readInto(c.text);
        EXPECT_EQ(v->anchorPt(), c.anchor);
        EXPECT_EQ(cautions.cautions, c.cautions);
        // The second row reads no frames, so its empty frameAt is never compared.
        for (int i = 0; i < v->numDevices(); ++i) EXPECT_EQ(frame(v, i)->outsideOrigin(), c.frameAt);
        const std::string text = saved(v);
        area->clear();
        ContextView* copy = readInto(text);
        EXPECT_EQ(saved(copy), text);
        area->clear();
    }
}

}  // namespace
}  // namespace qel
