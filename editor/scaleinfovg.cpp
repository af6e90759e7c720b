/*
 * Builds the column of fields for one graph scale, loads them from the plot area and writes them
 * back on accept. Construction makes the common fields but attaches only four; the first
 * fillInValues, which needs the graph and scale index set beforehand, attaches the rest in the
 * order of the label column. Until accept, edits stay in the fields' own models. Panels can be
 * linked, so that automatic scaling or a pen changed in one shows in another.
 */
#include "editor/scaleinfovg.h"

#include <algorithm>

#include "editor/cxfield.h"
#include "editor/enumfield.h"
#include "editor/genfield.h"
#include "editor/infopanel.h"
#include "editor/penbutton.h"
#include "editor/xydisplay.h"
#include "editor/xygraticule.h"
#include "kinds/xydevice.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/namederrors.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/button.h"
#include "toolkit/stringview.h"
#include "values/cstring.h"
#include "values/pcomplex.h"
#include "values/real.h"

namespace qel {

// initialize passes these selectors as strings, so a renamed one must be changed in both places.
QEL_DEFINE_CLASS(ScaleInfoVG, nullptr, QEL_METHOD("toggleAutoAutoScale", &ScaleInfoVG::toggleAutoAutoScale),
                 QEL_METHOD("setLogcycleEditable", &ScaleInfoVG::setLogcycleEditable),
                 QEL_METHOD("editColor", &ScaleInfoVG::editColor));

namespace {

struct ScaleinfovgChoice {
    const char* text;
    std::int32_t code;
};

constexpr ScaleinfovgChoice scaleinfovgOnOff[] = {{"Off", 0}, {"On", 1}};
// The code, not the place in the list, is what accept narrows to 16 bits and stores as the label
// spacing, so a new code must fit that range.
constexpr ScaleinfovgChoice spacings[] = {{"No Scale Labels", 0},  {"Every Major Tic", 1},  {"Every Other Tic", 2},
                               {"Every Third Tic", 3},  {"Every Fourth Tic", 4}, {"Every Fifth Tic", 5},
                               {"Only Max & Min", 10000}};
constexpr ScaleinfovgChoice mappings[] = {{"Linear", linearMap}, {"Log", logMap}};
// The choice type is a template parameter, so a table from elsewhere, such as polarRefCornerNames,
// serves too if its entries have text and code. The entries go in before the current value is
// selected among them.
template <class Choice, std::size_t N>
EnumField* scaleinfovgEnumField(const Choice (&choices)[N], std::int32_t value) {
    EnumField* f = EnumField::new_();
    for (const Choice& c : choices) f->addEnumStrValue(c.text, c.code);
    f->enumValue(value);
    f->centerJustify();
    fitChoices(f);
    return f;
}

// Gives the field a Real of its own as model. realIn and showReal cast the model back to Real
// without a check, so use them only on fields made here, not on refValueField_, which holds a
// PComplex.
CXField* realField() {
    CXField* f = CXField::new_();
    f->privateModel(static_cast<Real*>(Real::new_())->realValue(0));
    f->centerJustify();
    return f;
}

double realIn(CXField* f) { return static_cast<Real*>(f->model())->realValue(); }

// The field gets a copy of the formatter, not the scale's own. A null format leaves the field's
// present one, as for log cycles and step size.
void showReal(CXField* f, double v, Formatter* format) {
    static_cast<Real*>(f->model())->realValue(v);
    if (format) f->formatter(GenField::copyFormatter(format));
    f->repaint();
}

void scaleinfovgEditable(View* v, bool on) {
    if (on)
        v->enableEditing();
    else
        v->disableEditing();
}

// Holds a row's place, so that the fields stay level with a blank label in the label column.
StringView* emptyRow() {
    StringView* s = StringView::new_();
    s->str("");
    return s;
}

}  // namespace

// X wins over the other arguments. Otherwise the index is clamped: without polar, -1 gives Y MAIN
// and 5 gives Y RIGHT2.
const char* ScaleInfoVG::scaleName(bool polar, bool xAxis, int scale) {
    static const char* const names[2][3] = {{"Y MAIN", "Y RIGHT1", "Y RIGHT2"}, {"R MAIN", "R RIGHT1", "R RIGHT2"}};
    if (xAxis) return "X";
    return names[polar ? 1 : 0][std::clamp(scale, 0, 2)];
}

// The rows must keep the order in which fillInValues attaches the fields. A graph that is not
// polar gets nine labels, or ten when tracking; a polar one without tracking gets seven, the last
// two blank where the reference is not offered, so the row count does not depend on the scale.
ViewGroup* ScaleInfoVG::returnScaleTextVG(bool polar, bool tracking, int, bool propTab, int scale) {
    ViewGroup* column = labelColumn({"Show Scale:", "Scale Name:", "Automatic Scaling:"}, 0);
    const auto add = [&](std::initializer_list<const char*> texts) {
        for (const char* t : texts) attachRow(RowLabel::withText(t), column);
    };
    if (polar)
        add({"Vertical Span:"});
    else
        add({"Maximum:", "Minimum:", "Label Spacing:", "Mapping:", "Log Cycles:"});
    add({"Scale Color:"});
    if (tracking)
        add({propTab || scale == -1 ? "Step Size:" : ""});
    else if (polar && (propTab || scale == 0))
        add({"Reference Corner:", "Reference Value:"});
    else if (polar)
        add({"", ""});
    return column;
}

Object* ScaleInfoVG::initialize() {
    super::initialize();
    makeVertical()->canStretchX(false)->canStretchY(false)->spaceViewsEqually(false)->edge(false);
    fieldColumn_ = fieldColumn();
    fieldColumn_->attachTo(this);
    showCheck_ = CheckBox::new_();
    nameField_ = GenField::new_();
    nameField_->privateModel(CString::new_());
    nameField_->centerJustify();
    autoField_ = scaleinfovgEnumField(scaleinfovgOnOff, 0);
    autoField_->dependentMessage(this, "toggleAutoAutoScale");
    maxField_ = realField();
    // Both kinds of graph show these four, so they are attached at once. The others wait for
    // fillInValues, since the graph, and with it whether it is polar, is not known yet.
    for (View* v : {static_cast<View*>(showCheck_), static_cast<View*>(nameField_), static_cast<View*>(autoField_),
                    static_cast<View*>(maxField_)})
        attachField(v);
    minField_ = realField();
    labelSpacingField_ = scaleinfovgEnumField(spacings, 1);
    mappingField_ = scaleinfovgEnumField(mappings, linearMap);
    mappingField_->dependentMessage(this, "setLogcycleEditable");
    logCyclesField_ = realField();
    colorButton_ = penButton(0, Block::new_()->receiverSelector(this, "editColor"));
    return this;
}

Object* ScaleInfoVG::copy() const { raiseNamed(this, NamedError::copyOfGroupNotNeeded); }

// The fields that fillInValues never attached are the panel's own to free.
Object* ScaleInfoVG::free() {
    // On a polar graph the first four of these stay unattached, and the pen button too if the
    // panel was never filled. A field with a superview is skipped, so that it is not freed twice.
    // The test must come before super::free, while the fields still exist.
    for (View* v : {static_cast<View*>(minField_), static_cast<View*>(labelSpacingField_),
                    static_cast<View*>(mappingField_), static_cast<View*>(logCyclesField_),
                    static_cast<View*>(colorButton_)})
        if (!v->superView()) v->free();
    return super::free();
}

void ScaleInfoVG::attachField(View* v) { attachRow(v, fieldColumn_); }

// The graph is not owned: scale, polar and tracking go through this pointer at each call, so it
// must stay valid while the panel is in use.
ScaleInfoVG* ScaleInfoVG::forGraph(XYDisplay* g) {
    graph_ = g;
    return this;
}

// Optional: without a device the automatic scaling field shows Off and accept stores nothing from
// it.
ScaleInfoVG* ScaleInfoVG::forDevice(XYDevice* d) {
    device_ = d;
    return this;
}

ScaleInfoVG* ScaleInfoVG::atScale(int i) {
    scaleIndex_ = i;
    return this;
}

ScaleInfoVG* ScaleInfoVG::isXAxis(bool f) {
    isXAxis_ = f;
    return this;
}

ScaleInfoVG* ScaleInfoVG::alwaysShown(bool f) {
    alwaysShown_ = f;
    return this;
}

// The link runs one way. For two panels to follow each other, each must be given the other.
ScaleInfoVG* ScaleInfoVG::penCoupledTo(ScaleInfoVG* partner) {
    penPartner_ = partner;
    return this;
}

ScaleInfoVG* ScaleInfoVG::registerAnAutoAutoScaleSlave(ScaleInfoVG* slave) {
    autoSlaves_.push_back(slave);
    return this;
}

// Null without a graph; fillInValues and accept then return without doing anything.
XYGraticule* ScaleInfoVG::scale() const { return graph_ ? graph_->scaleNumber(scaleIndex_) : nullptr; }
bool ScaleInfoVG::polar() const { return graph_ && graph_->isPolar(); }
bool ScaleInfoVG::tracking() const { return graph_ && graph_->trackingEnabled(); }

// Can be called again to refresh the panel: filled_ lets only the first call attach rows. Later
// calls reload the common rows but not the step size or the polar reference, which are loaded
// once. filled_ is set only after a scale was found, so a call made too early does not use up the
// first one.
ScaleInfoVG* ScaleInfoVG::fillInValues() {
    XYGraticule* s = scale();
    if (!s) return this;
    const bool first = !filled_;
    filled_ = true;
    showCheck_->label(scaleName(polar(), isXAxis_, scaleIndex_));
    showCheck_->setState(s->showScale());
    scaleinfovgEditable(showCheck_, !alwaysShown_);
    static_cast<CString*>(nameField_->model())
        ->strValue(isXAxis_ ? s->domainName().c_str() : s->scaleName().c_str());
    nameField_->repaint();
    const bool autoOn = device_ && (isXAxis_ ? device_->autoAutoScaleX() : device_->autoAutoScaleY());
    autoField_->enumValue(autoOn ? 1 : 0);
    // Outside tracking, editable in just the cases where accept writes the value back: the X panel
    // and the panel that is always shown.
    scaleinfovgEditable(autoField_, !tracking() && (isXAxis_ || alwaysShown_));
    if (!polar()) {
        if (first)
            for (View* v : {static_cast<View*>(minField_), static_cast<View*>(labelSpacingField_),
                            static_cast<View*>(mappingField_), static_cast<View*>(logCyclesField_)})
                attachField(v);
        const XYGraticule::Axis& a = isXAxis_ ? s->domain() : s->range();
        Formatter* format = isXAxis_ ? s->domainFormatter() : s->rangeFormatter();
        showReal(maxField_, a.max, format);
        showReal(minField_, a.min, format);
        labelSpacingField_->enumValue(a.labelSpacing);
        mappingField_->enumValue(a.map);
        scaleinfovgEditable(mappingField_, !(isXAxis_ && tracking()));
        showReal(logCyclesField_, a.logCycles, nullptr);
        // Must follow the loading of the mapping field, whose value decides whether the log cycles
        // can be edited.
        setLogcycleEditable();
    } else {
        // On a polar graph the maximum field holds the vertical span, and accept reads it back as
        // such.
        showReal(maxField_, s->polarVertSpan(), s->rangeFormatter());
    }
    if (first) attachField(colorButton_);
    showPen(colorButton_, shownPen(s->penNumber()));
    if (!first) return this;
    if (tracking()) {
        if (isXAxis_) {
            stepSizeField_ = realField();
            showReal(stepSizeField_, graph_->stepSize(), nullptr);
            attachField(stepSizeField_);
        } else {
            attachField(emptyRow());
        }
    } else if (polar() && alwaysShown_) {
        // Panels that do not get these two fields keep null pointers, by which accept knows there
        // is no reference to write.
        cornerField_ = scaleinfovgEnumField(polarRefCornerNames, s->polarRefCorner());
        attachField(cornerField_);
        refValueField_ = CXField::new_();
        refValueField_->privateModel(
            static_cast<PComplex*>(PComplex::new_())->pcomplexValue(s->polarRefMagnitude(), s->polarRefPhase()));
        refValueField_->centerJustify();
        attachField(refValueField_);
    } else if (polar()) {
        attachField(emptyRow());
        attachField(emptyRow());
    }
    return this;
}

ScaleInfoVG* ScaleInfoVG::accept() {
    XYGraticule* s = scale();
    if (!s) return this;
    if (!alwaysShown_) s->showScale(showCheck_->isActive());
    const char* name = static_cast<CString*>(nameField_->model())->strValue();
    if (isXAxis_)
        s->domainName(name);
    else
        s->scaleName(name);
    if (device_) {
        const bool on = autoField_->enumValue() == 1;
        if (isXAxis_)
            device_->autoAutoScaleX(on);
        else if (alwaysShown_)
            device_->autoAutoScaleY(on);
    }
    // These are read for a polar graph too: the mapping and spacing fields exist there although
    // unattached, and their values go unused.
    const auto pen = static_cast<std::int16_t>(penNumberForStr(this, colorButton_->label()));
    const auto map = static_cast<std::int16_t>(mappingField_->enumValue());
    const auto spacing = static_cast<std::int16_t>(labelSpacingField_->enumValue());
    if (polar()) {
        s->polarVertSpan(realIn(maxField_));
        s->penNumber(pen);
        graph_->changeMarkerColors(pen);
        if (scaleIndex_ == 0) graph_->borderOnlyColorIndex(colorIndexForPen(pen));
    } else if (isXAxis_) {
        // The X mapping goes through the graph, the Y mapping through the one scale. Both run
        // before the label spacing and pen are stored, so a refused limit leaves those two as they
        // were.
        graph_->mapDomain(realIn(minField_), realIn(maxField_), realIn(logCyclesField_), map);
        s->domainLabelSpacing(spacing);
        s->penNumber(pen);
        graph_->changeMarkerColors(pen);
        graph_->borderOnlyColorIndex(colorIndexForPen(pen));
    } else {
        s->mapRange(realIn(minField_), realIn(maxField_), realIn(logCyclesField_), map);
        s->rangeLabelSpacing(spacing);
        s->penNumber(pen);
        if (scaleIndex_ == 0) {
            graph_->borderOnlyColorIndex(colorIndexForPen(pen));
            graph_->changeMarkerColors(pen);
        }
    }
    // The graph view passes a new step on to the graph.
    if (stepSizeField_) {
        graph_->stepSize(realIn(stepSizeField_));
    } else if (refValueField_ && cornerField_) {
        // Magnitude first, then phase, as fillInValues stored them.
        const double* v = static_cast<PComplex*>(refValueField_->model())->pcomplexValue();
        s->polarRefValueCorner(v[0], v[1], static_cast<std::int16_t>(cornerField_->enumValue()));
    }
    // The traces rebuild their pixels, and the graph view lays out and draws again.
    s->notScaled();
    // Sent last, so that whoever reacts to the change finds all the settings in place.
    graph_->changedAt(static_cast<Change>(13), 15);
    return this;
}

// Copies the value into the slaves' fields only; no device is touched until accept.
ScaleInfoVG* ScaleInfoVG::toggleAutoAutoScale() {
    for (ScaleInfoVG* slave : autoSlaves_) slave->setAutoScaleTo(autoField_->enumValue());
    return this;
}

ScaleInfoVG* ScaleInfoVG::setAutoScaleTo(int v) {
    autoField_->enumValue(v);
    autoField_->repaint();
    return this;
}

ScaleInfoVG* ScaleInfoVG::setLogcycleEditable() {
    scaleinfovgEditable(logCyclesField_, mappingField_->enumValue() == logMap);
    return this;
}

// The button's label is where the chosen pen is kept, and accept turns it back into a number the
// same way. The partner hears of it only when choosePenFor reports a choice.
ScaleInfoVG* ScaleInfoVG::editColor() {
    if (choosePenFor(colorButton_) && penPartner_)
        penPartner_->changeColorLabelToPen(penNumberForStr(this, colorButton_->label()));
    return this;
}

// Does not pass the pen on to its own partner, so two panels coupled to each other do not call
// back and forth.
ScaleInfoVG* ScaleInfoVG::changeColorLabelToPen(int pen) {
    showPen(colorButton_, pen);
    return this;
}

}  // namespace qel
