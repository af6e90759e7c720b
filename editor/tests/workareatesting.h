#pragma once

// Work areas under test: a context of fake objects in frames whose pins stand on a grid
// of 10, the context's own pins as pin views at the view's edges, and the recording
// driver with the colour table a screen driver has.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "editor/connection.h"
#include "editor/contextview.h"
#include "editor/conviewutils.h"
#include "editor/devcarrier.h"
#include "editor/nestedworkarea.h"
#include "editor/termview.h"
#include "editor/workareacarrier.h"
#include "model/context.h"
#include "model/tests/modeltesting.h"
#include "toolkit/tests/loopfixture.h"

namespace qel {

class RootContext;
class WidgetDriver;

// The text of a file of the test data folder, or of the file at a full path.
std::string testFileText(const std::string& name);
// The program read from its text; nil when it does not load. The caller frees it.
RootContext* readProgram(const std::string& text);
// The kind table's classes with ContextView as the work-area class: programs read through
// it have real work areas.
ClassRecord* windowClassNamed(const char* name);

// Inputs k > 0 on the left edge at top + 10k, outputs on the right edge likewise; the
// sequence pins at the middle of the top and bottom edges. Its block is its origin. A
// frame with an inner work area stands for an open user object.
class TestFrame : public DevCarrier, public NestedWorkArea {
    QEL_CLASS(TestFrame, DevCarrier)
public:
    static TestFrame* for_(NPortDevice* device);

    PackedPoint locationOfOutput(std::int16_t pin) override;
    PackedPoint locationOfInput(std::int16_t pin) override;
    PinHit findInputNearestAllInputs(PackedPoint p, bool allInputs) override;
    PinHit findOutputNearest(PackedPoint p) override;
    void paintNubPosHorizontalSource(ColorIndex c, PackedPoint p, bool horizontal, bool source) override;
    Object* awake() override { return this; }  // its block was all there is to place
    PackedPoint visualOrigin() override { return outsideOrigin(); }
    PackedPoint visualExtent() override { return outsideExtent(); }

    ContextView* contextContainingSizeWillModify(PackedPoint, PackedPoint, bool) override { return inner; }
    Connection* lineNearWillModify(PackedPoint p, bool willModify) override;
    void freeViewsOf(const NPortDevice*) override {}

    static void save(DevCarrier* frame, Stream* writer, int level, PackedPoint origin);

    ContextView* inner = nullptr;
    std::vector<std::string> nubs;
};

class TestCarrier : public WorkAreaCarrier {
public:
    LineEnd* inputBufferAt(std::int16_t n) override;
    LineEnd* outputBufferAt(std::int16_t n) override;
    PackedPoint locationOfInput(std::int16_t n) override;
    PackedPoint locationOfOutput(std::int16_t n) override;
    PinHit findOutputTermNearest(PackedPoint p) override;
    PinHit findInputTermNearest(PackedPoint p) override;

    std::vector<TermView*> ins, outs;  // by number - 1
};

class WorkAreaTest : public KindTableTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // An object of the context with its frame at o.
    TestFrame* object(PackedPoint o, int inputs, int outputs);
    // The same for an object of the test's own kind.
    TestFrame* frameOf(FakeKind* d, PackedPoint o, int inputs, int outputs);
    // A context pin and its pin view, at y = 100 + 20n on the left or right edge.
    TermView* contextInput();
    TermView* contextOutput(bool exception = false);
    // A line from the source's output to the destination's input, joined in the model.
    Connection* join(LineEnd* source, std::int16_t out, LineEnd* destination, std::int16_t in);
    // The work area's block as written at level 0, and read into a fresh work area of
    // the same context.
    std::string saved(ContextView* v) const;
    ContextView* readInto(const std::string& block);
    ColorIndex color(const char* name);
    // A line's points as "x,y x,y ...".
    static std::string pointsOf(const PolyLine* line);
    static int linesAt(TestFrame* f, bool input, std::int16_t pin);

    WidgetDriver* driver = nullptr;
    Context* ctx = nullptr;
    ContextView* area = nullptr;
    TestCarrier carrier;
    CautionRecorder cautions;
    std::vector<ContextView*> areas;
    decltype(ContextView::frameMaker) makerBefore = nullptr;
    decltype(ContextView::frameSaver) saverBefore = nullptr;
};

// The edit window that shows a work area, as the main window lists it.
class ShowingWindow : public View {
    QEL_CLASS(ShowingWindow, View)
public:
    View* clientView() override { return shown; }
    ContextView* shown = nullptr;
};

// A work area in an edit window of the main window, with input as the window system
// queues it and the application's answers.
class WorkAreaInput : public WorkAreaTest {
protected:
    void SetUp() override;
    void TearDown() override;
    static void LoopTestFree(View* v);

    void send(InputMessage m, InputMessageArgs a = {});
    // Reads and dispatches what is queued, as the event loop would.
    void dispatchAll();
    void click(PackedPoint p, int keyState = 0);
    void sweep(PackedPoint from, const std::vector<PackedPoint>& path, int keyState = mkControl);
    void moveTo(PackedPoint p, int keyState = 0);
    std::set<View*> selected() const;
    std::string lastStatus() const { return host.statuses.empty() ? "" : host.statuses.back(); }

    // Like the application, the host finds the work area under a point: a frame dragged
    // there may be dropped.
    struct Host : LoopHost {
        View* contextContainingPtWillModify(PackedPoint p, bool willModify) override {
            return ConViewUtils::contextContainingPtWillModify(p, willModify);
        }
    } host;
    ScriptedPump pump;
    View* main = nullptr;
    View* client = nullptr;
    ShowingWindow* window = nullptr;
};

}  // namespace qel
