/*
 * Edits the settings of one graph trace in a column of fields. forGraph and atTrace may come in
 * either order, and the later one fills the fields. fillInValues copies the trace into them and
 * accept copies them back and then notifies the graph, so the trace keeps its settings until
 * accept runs.
 */
#include "editor/traceinfovg.h"

#include "editor/enumfield.h"
#include "editor/genfield.h"
#include "editor/infopanel.h"
#include "editor/penbutton.h"
#include "editor/pointfield.h"
#include "editor/scaleinfovg.h"
#include "editor/xydisplay.h"
#include "editor/xytrace.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "values/cstring.h"
#include "values/enum.h"

namespace qel {

QEL_DEFINE_CLASS(TraceInfoVG, nullptr, QEL_METHOD("editColor", &TraceInfoVG::editColor));

ViewGroup* TraceInfoVG::returnTraceTextVG(int pad) {
    // The labels stand in the order in which initialize attaches the fields, so that the rows
    // match.
    return labelColumn({"Name:", "Scale:", "Color:", "Line Type:", "Point Type:"}, pad);
}

Object* TraceInfoVG::initialize() {
    super::initialize();
    makeVertical()->canStretchX(false)->canStretchY(false)->spaceViewsEqually(false)->edge(false);
    fieldColumn_ = fieldColumn();
    fieldColumn_->attachTo(this);
    nameField_ = GenField::new_();
    // fillInValues and accept cast this model to CString without a check, so it must stay one.
    nameField_->privateModel(CString::new_());
    nameField_->centerJustify();
    scaleField_ = EnumField::new_();
    scaleField_->centerJustify();
    // The button reaches editColor by name, through the entry in the class definition above.
    colorButton_ = penButton(1, Block::new_()->receiverSelector(this, "editColor"));
    lineField_ = LineField::new_();
    pointField_ = PointField::new_();
    for (View* v : {static_cast<View*>(nameField_), static_cast<View*>(scaleField_),
                    static_cast<View*>(colorButton_), static_cast<View*>(lineField_),
                    static_cast<View*>(pointField_)})
        attachRow(v, fieldColumn_);
    return this;
}

Object* TraceInfoVG::copy() const { raiseNamed(this, NamedError::copyOfGroupNotNeeded); }

TraceInfoVG* TraceInfoVG::forGraph(XYDisplay* g) {
    graph_ = g;
    // The index is -1 until atTrace is called, and a new graph may have fewer traces than the
    // last.
    if (traceIndex_ >= 0 && traceIndex_ < g->numTraces()) fillInValues();
    return this;
}

TraceInfoVG* TraceInfoVG::atTrace(int i) {
    traceIndex_ = i;
    if (graph_) fillInValues();
    return this;
}

TraceInfoVG* TraceInfoVG::fillInValues() {
    XYTrace* t = graph_ ? graph_->traceNumber(traceIndex_) : nullptr;
    if (!t) return this;
    static_cast<CString*>(nameField_->model())->strValue(t->traceName().c_str());
    nameField_->repaint();
    // The old names go first, or the list would grow with each filling. Each scale's number is its
    // code, which lets accept hand the chosen value straight to forTraceUseScaleNumber.
    if (Enum* e = scaleField_->enumModel()) e->freeEnumPairs();
    for (int i = 0; i < graph_->numScales(); ++i)
        scaleField_->addEnumStrValue(ScaleInfoVG::scaleName(graph_->isPolar(), false, i), i);
    fitChoices(scaleField_);
    const int on = graph_->scaleNumberOf(t->scale());
    if (on >= 0) scaleField_->enumValue(on);
    // A single scale leaves nothing to choose.
    if (graph_->numScales() > 1)
        scaleField_->enableEditing();
    else
        scaleField_->disableEditing();
    showPen(colorButton_, shownPen(t->penNumber()));
    lineField_->numLines(12);
    lineField_->lineType(t->lineType());
    pointField_->pointType(t->pointType());
    return this;
}

TraceInfoVG* TraceInfoVG::accept() {
    XYTrace* t = graph_ ? graph_->traceNumber(traceIndex_) : nullptr;
    if (!t) return this;
    t->traceName(static_cast<CString*>(nameField_->model())->strValue());
    graph_->forTraceUseScaleNumber(traceIndex_, scaleField_->enumValue());
    // The button's label carries the chosen pen, so the number is worked out from that text.
    t->penNumber(static_cast<std::int16_t>(penNumberForStr(this, colorButton_->label())));
    t->lineType(lineField_->lineType());
    t->pointType(pointField_->pointType());
    // The graph is notified last, when the trace holds its complete new settings.
    graph_->changedAt(static_cast<Change>(13), 15);
    return this;
}

TraceInfoVG* TraceInfoVG::editColor() {
    choosePenFor(colorButton_);
    return this;
}

}  // namespace qel
