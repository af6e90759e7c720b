#pragma once

// The settings of one graph trace as a column of fields beside the labels of
// returnTraceTextVG: its name, the scale it is drawn on, its pen, line type and point
// type. Filled from the trace, written back only by accept.

#include "toolkit/viewgroup.h"

namespace qel {

class Button;
class EnumField;
class GenField;
class LineField;
class PointField;
class XYDisplay;

class TraceInfoVG : public ViewGroup {
    QEL_CLASS(TraceInfoVG, ViewGroup)
public:
    static ViewGroup* returnTraceTextVG(int pad);

    Object* initialize() override;
    Object* copy() const override;

    // Either fills the fields once both the graph and a trace it has are set.
    TraceInfoVG* forGraph(XYDisplay* g);
    TraceInfoVG* atTrace(int i);
    TraceInfoVG* fillInValues();
    TraceInfoVG* accept();
    TraceInfoVG* editColor();

    GenField* nameField() const { return nameField_; }
    EnumField* scaleField() const { return scaleField_; }
    Button* colorButton() const { return colorButton_; }
    LineField* lineField() const { return lineField_; }
    PointField* pointField() const { return pointField_; }

private:
    ViewGroup* fieldColumn_ = nullptr;
    GenField* nameField_ = nullptr;
    EnumField* scaleField_ = nullptr;
    Button* colorButton_ = nullptr;
    LineField* lineField_ = nullptr;
    PointField* pointField_ = nullptr;
    XYDisplay* graph_ = nullptr;
    int traceIndex_ = -1;
};

}  // namespace qel
