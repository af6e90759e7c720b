#pragma once

// The model shared by the graph kinds: per trace, lists of X and Y curves (a new curve
// per member of a family), the graph mode, the implied X values that traces without X
// data share, the "next curve" request and the automatic rescaling flags. It relates
// traces to data pins, binds the graph's control inputs, saves and reads its part of
// the implementation block and tells its views what changed. It never draws: views
// read the curves through xmodelForTrace and ymodelForTrace.

#include <cstdint>
#include <vector>

#include "kinds/dispdevice.h"
#include "kinds/tracecurve.h"

namespace qel {

class Container;
class Enum;
class InputTerm;

// How a graph reads its inputs and what it draws.
enum GraphMode : std::int32_t {
    rectangularMode = 0,
    polarMode = 1,
    timeMode = 2,
    freqMagMode = 3,
    freqPhaseMode = 4,
    phaseMagMode = 5,
    complexMode = 6,
    stripMode = 7,
};

// What the views of a graph hear beyond the common change codes.
namespace graphchange {
inline constexpr int bufferFull = 9;     // index: the trace whose curve is at its history bound
inline constexpr int record = 13;        // index 1: a Traces record arrived, 2: a Scales record
inline constexpr int traceRemoved = 17;  // index: the trace gone
inline constexpr int autoScale = 20;     // index 1: X only, 2: Y only, else both
inline constexpr int traceRenamed = 37;  // index: the trace whose pin was renamed
}  // namespace graphchange

class XYDevice : public DispDevice {
    QEL_CLASS(XYDevice, DispDevice)
public:
    // One trace: its curves, X and Y paired by position; an X curve may be the shared
    // implied X values, which the trace does not own. A clear keeps one emptied curve of
    // each as a spare, so that refilling the trace does not allocate its room again.
    struct Trace {
        InputTerm* pin = nullptr;
        std::vector<TraceCurve*> xs;
        std::vector<TraceCurve*> ys;
        TraceCurve* spareX = nullptr;
        TraceCurve* spareY = nullptr;
    };

    static constexpr int maxTraces = 12;

    Object* initialize() override;
    Object* free() override;
    bool hasImplementation() const override { return true; }
    const char* helpLinkName() const override;

    GraphMode graphMode() const { return graphMode_; }
    // 1 cartesian, 2 polar.
    int graphType() const { return graphMode_ == polarMode || graphMode_ == phaseMagMode ? 2 : 1; }
    // A name given only by creation follows the mode; the mode's change clears the graph.
    XYDevice* changeGraphModeTo(GraphMode mode, const char* name);
    // The modes the graph can take now, its own chosen; the caller frees it.
    Enum* validGraphModes();
    NPortDevice* name(const char* text) override;
    using NPortDevice::name;

    // Traces follow the data pins (for X vs Y graphs, all but the first).
    // "Trace1", "Trace2" ...: the first that no pin bears.
    const char* nextInputName() const override;
    int numTraces();
    virtual std::int16_t pinNumberForTrace(int t) const;
    virtual int traceNumberForPin(std::int16_t p) const;
    // A trace's name is its pin's; renaming the trace renames the pin, which tells its
    // dependents (the graph's views among them).
    const char* nameOfTrace(int t) const;
    XYDevice* nameOfTrace(const char* text, int t);
    const std::vector<TraceCurve*>& ymodelForTrace(int t);
    virtual const std::vector<TraceCurve*>& xmodelForTrace(int t);
    const TraceCurve& impliedX() const { return impliedX_; }
    double impliedXStep() const { return impliedXStep_; }
    // 402 for a step that is not positive (the views hear of it first).
    XYDevice* impliedXStep(double step);
    XYDevice* impliedXSize(std::int32_t n);

    bool familyCurvesRequested() const { return familyCurves_; }
    // The "Next Curve" request: the next data start new curves.
    XYDevice* familyCurves();
    bool autoAutoScaleX() const { return autoAutoScaleX_; }
    XYDevice* autoAutoScaleX(bool flag);
    bool autoAutoScaleY() const { return autoAutoScaleY_; }
    XYDevice* autoAutoScaleY(bool flag);

    void clear() override;
    bool clearTrace(int t);

    StrArray* controlInputNames() const override;
    void configControlInputNamedAt(const char* name, std::int16_t n) override;
    NPortDevice* deleteInput(std::int16_t n) override;
    void updateBecauseChangedAt(Object* sender, Change change, int index) override;

    // The control inputs' messages: each tells the views, which do the work.
    XYDevice* plotObject();
    XYDevice* autoScale();
    XYDevice* autoScaleX();
    XYDevice* autoScaleY();
    XYDevice* newScalesRecord();
    XYDevice* newTracesRecord();
    XYDevice* newTitle();
    // The value on the tagged input; 999 when the input is gone.
    Container* scalesRecord() const;
    Container* tracesRecord() const;

    void saveImplementationToLevel(Stream* writer, int level) override;
    void getComponentFrom(const char* name, Stream* reader) override;

protected:
    // The kind's modes, as (name, mode) pairs.
    virtual void addValidGraphModesTo(Enum*) { subclassResponsibility("validGraphModes"); }
    Trace& trace(int t) { return traces_[static_cast<std::size_t>(t)]; }
    // A new curve pair at the end of trace t; X is the implied values or a new curve.
    void startCurve(int t, bool impliedXCurve);
    // Room for n values in trace t's current Y curve, or in the spare its next takes.
    void reserveY(int t, std::int32_t n);
    // The first data pin that carries a trace (X vs Y graphs keep the first for X).
    virtual int firstTraceDataPin() const { return 0; }
    bool isImplied(const TraceCurve* c) const { return c == &impliedX_; }
    TraceCurve& impliedXValues() { return impliedX_; }
    void clearFamilyRequest() { familyCurves_ = false; }
    Container* taggedValue(const char* tag, const char* label) const;
    // The prefix with the smallest number from 1 that no pin's name bears.
    const char* numberedInputName(const char* prefix) const;

private:
    void syncTraces();
    static void freeCurves(Trace& t, const TraceCurve* shared);

    GraphMode graphMode_ = rectangularMode;
    std::vector<Trace> traces_;
    TraceCurve impliedX_;
    double impliedXStep_ = 1.0;
    bool familyCurves_ = false;
    std::int32_t nameChangeCount_ = 0;
    bool autoAutoScaleX_ = false;
    bool autoAutoScaleY_ = false;
};

}  // namespace qel
