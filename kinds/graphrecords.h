#pragma once

// The Traces and Scales records a program sends to a graph's control inputs, read
// field by field with their errors and the help lines that show a valid record. What
// each field asks is handed to the graph's view (a GraphRecordTarget), which owns the
// plot area the fields change; fields applied before an error stay applied.

namespace qel {

class XYDevice;

// A scale's limits as a Scales record changes them; mapping 1 linear, 2 logarithmic.
struct ScaleLimits {
    double max = 1;
    double min = 0;
    int mapping = 1;
    double logCycles = 4;
};

// The view's side. Scale -1 is the X axis (which belongs to scale 0).
class GraphRecordTarget {
public:
    virtual ~GraphRecordTarget() = default;
    virtual int numTraces() const = 0;
    virtual void traceName(int trace, const char* name) = 0;
    virtual void tracePen(int trace, int pen) = 0;
    virtual void traceLineType(int trace, int type) = 0;
    virtual void tracePointType(int trace, int type) = 0;

    virtual bool hasScale(int scale) const = 0;
    // While the plot area tracks (a strip chart), automatic rescaling stays off.
    virtual bool tracking() const = 0;
    virtual void scaleName(int scale, const char* name) = 0;
    virtual void autoScale(int scale, bool on) = 0;
    virtual void showTicLabels(bool on) = 0;
    virtual ScaleLimits limits(int scale) const = 0;
    virtual void limits(int scale, const ScaleLimits& limits) = 0;
    virtual void polarSpan(int scale, double span) = 0;
    virtual void polarRefValue(double magnitude, double phase) = 0;

    // The record was applied whole; relayout when a name or the labels changed.
    virtual void recordApplied(bool relayout) = 0;
};

void applyTracesRecord(XYDevice& graph, GraphRecordTarget& target);
void applyScalesRecord(XYDevice& graph, GraphRecordTarget& target);

// The help lines shown with an error about each record.
void addTraceRecordErrorInfo(const XYDevice& graph);
void addScaleRecordErrorInfo(const XYDevice& graph);

}  // namespace qel
