#pragma once

// Work areas under test: a context of fake objects, frames that stand for them with
// their pins on a grid of 10, the context's own pins at the view's edges, and the
// recording driver with the colour table a screen driver has.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "editor/connection.h"
#include "editor/contextview.h"
#include "editor/lineend.h"
#include "editor/workareacarrier.h"
#include "editor/workareaframe.h"
#include "model/context.h"
#include "model/tests/modeltesting.h"
#include "toolkit/view.h"

namespace qel {

class WidgetDriver;

// Inputs k > 0 on the left edge at top + 10k, outputs on the right edge likewise; the
// sequence pins at the middle of the top and bottom edges. Its block is its origin.
class TestFrame : public View, public LineEnd, public WorkAreaFrame {
    QEL_CLASS(TestFrame, View)
public:
    static TestFrame* for_(NPortDevice* device);
    Object* free() override;

    NPortDevice* endModel() override { return device; }
    ContextView* endContext() override { return area; }
    PackedPoint locationOfOutput(std::int16_t pin) override;
    PackedPoint locationOfInput(std::int16_t pin) override;
    void atOutputAttach(std::int16_t pin, Connection* line) override { outputs[pin].push_back(line); }
    void atInputAttach(std::int16_t pin, Connection* line) override { inputs[pin].push_back(line); }
    void atOutputRemove(std::int16_t pin, Connection* line) override;
    void atInputRemove(std::int16_t pin, Connection* line) override;
    ColorIndex colorIndexForOutput(std::int16_t) override { return 7; }
    ColorIndex colorIndexForInput(std::int16_t) override { return 8; }
    void paintNubPosHorizontalSource(ColorIndex c, PackedPoint p, bool horizontal, bool source) override;

    NPortDevice* frameModel() override { return device; }
    void frameContext(ContextView* a) override { area = a; }
    void saveToLevelRelativeTo(Stream* writer, int level, PackedPoint origin) override;
    PackedPoint pinCenter() override;
    PinHit findInputNearestAllInputs(PackedPoint p, bool allInputs) override;
    PinHit findOutputNearest(PackedPoint p) override;
    bool entireRectContainsPt(PackedPoint p) override;
    View* deviceContainingPt(PackedPoint) override { return this; }
    Connection* lineNearWillModify(PackedPoint p, bool willModify) override;

    NPortDevice* device = nullptr;
    ContextView* area = nullptr;
    // An open user object's work area, which answers for the lines inside it.
    ContextView* inner = nullptr;
    std::map<std::int16_t, std::vector<Connection*>> inputs, outputs;
    std::vector<std::string> nubs;
};

// A pin view of the context window at the edge of the work area: input n at the left
// edge, output n at the right edge, at y = 100 + 20n.
class TestPinView : public Object, public LineEnd {
    QEL_CLASS(TestPinView, Object)
public:
    NPortDevice* endModel() override { return buffer; }
    ContextView* endContext() override { return area; }
    PackedPoint locationOfOutput(std::int16_t) override { return where(); }
    PackedPoint locationOfInput(std::int16_t) override { return where(); }
    void atOutputAttach(std::int16_t, Connection* line) override { lines.push_back(line); }
    void atInputAttach(std::int16_t, Connection* line) override { lines.push_back(line); }
    void atOutputRemove(std::int16_t, Connection*) override {}
    void atInputRemove(std::int16_t, Connection*) override {}
    ColorIndex colorIndexForOutput(std::int16_t) override { return 0; }
    ColorIndex colorIndexForInput(std::int16_t) override { return 0; }
    void paintNubPosHorizontalSource(ColorIndex, PackedPoint, bool, bool) override {}
    PackedPoint where() const;

    NPortDevice* buffer = nullptr;
    ContextView* area = nullptr;
    bool input = true;
    std::int16_t number = 1;
    std::vector<Connection*> lines;
};

class TestCarrier : public WorkAreaCarrier {
public:
    LineEnd* inputBufferAt(std::int16_t n) override;
    LineEnd* outputBufferAt(std::int16_t n) override;
    PackedPoint locationOfInput(std::int16_t n) override;
    PackedPoint locationOfOutput(std::int16_t n) override;
    PinHit findOutputTermNearest(PackedPoint p) override;
    PinHit findInputTermNearest(PackedPoint p) override;

    std::vector<TestPinView*> ins, outs;  // by number - 1
};

class WorkAreaTest : public KindTableTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // An object of the context with its frame at o.
    TestFrame* object(PackedPoint o, int inputs, int outputs);
    // A context pin and its pin view.
    TestPinView* contextInput();
    TestPinView* contextOutput(bool exception = false);
    // A line from the source's output to the destination's input, joined in the model.
    Connection* join(LineEnd* source, std::int16_t out, LineEnd* destination, std::int16_t in);
    // The work area's block as written at level 0, and read into a fresh work area of
    // the same context.
    std::string saved(ContextView* v) const;
    ContextView* readInto(const std::string& block);
    ColorIndex color(const char* name);

    WidgetDriver* driver = nullptr;
    Context* ctx = nullptr;
    ContextView* area = nullptr;
    TestCarrier carrier;
    CautionRecorder cautions;
    std::vector<ContextView*> areas;
};

}  // namespace qel
