// The graph view's pages of the properties dialog and its small edit dialogs: each
// shows the settings as they are and changes nothing until it is accepted.

#include <cstdio>
#include <functional>
#include <string>

#include "editor/colorfield.h"
#include "editor/cxfield.h"
#include "editor/fontfield.h"
#include "editor/genfield.h"
#include "editor/numformatvg.h"
#include "editor/propdlg.h"
#include "editor/propgroups.h"
#include "editor/radiovg.h"
#include "editor/scaleinfovg.h"
#include "editor/traceinfovg.h"
#include "editor/xydisplay.h"
#include "editor/xygraphpages.h"
#include "editor/xygraticule.h"
#include "editor/xymarker.h"
#include "editor/xytrace.h"
#include "kinds/xymondev.h"
#include "runtime/owned.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/button.h"
#include "toolkit/dispdriver.h"
#include "toolkit/dlgbox.h"
#include "toolkit/rolodex.h"
#include "toolkit/stringview.h"
#include "toolkit/ticmarks.h"
#include "toolkit/titledvg.h"
#include "values/formatter.h"
#include "values/longint.h"

namespace qel {

namespace {

// Fills the cards of the properties dialog, reads them back on acceptance, and runs the one-panel
// dialogs for a single scale or trace. addPropertiesTo creates pages_, the card methods store
// their controls in it, and the setters read them until setPropertiesFrom deletes it; without
// pages_ the card methods answer null and the setters do nothing. The small dialogs do not use
// pages_ but keep their panel inside editPanel. Number formats pass through ScaleFormat to the
// view's own format methods, which also update the markers and the layout.
constexpr int finiteBuffer = 1;
// What a finite buffer of no size becomes, and what the size field offers for one.
constexpr std::int32_t smallestBuffer = 256;
// Appears in the field when the device reports size 0, which stands for an infinite buffer. It is
// an offer and is not written to the device while the dialog is open.
constexpr std::int32_t offeredBuffer = 10000;

// Labels, bits and the layout boxes in Pages share one index, so a change of order must be made in
// all three. Index 2, the scale labels, is also used by number for polar graphs.
constexpr const char* layoutLabels[6] = {"Show Traces Legend",     "Show Scales Legend",
                                         "Show Scale Labels",      "Show Scroll Bars",
                                         "Show Auto Scale Button", "Enable Trace/Scale Editing"};
constexpr std::int32_t layoutBits[6] = {XYGraphView::showTraces,     XYGraphView::showScaleFields,
                                        XYGraphView::showTicLabels,  XYGraphView::showScrollBars,
                                        XYGraphView::showAutoScale,  XYGraphView::fieldsEditable};

TitledVG* xygraphpropsTitled(const char* title) {
    TitledVG* g = TitledVG::new_();
    g->title(title);
    g->makeVertical()->canStretchX(false)->canStretchY(false);
    return g;
}

CheckBox* xygraphpropsBox(const char* label, bool state, ViewGroup* group) {
    CheckBox* b = CheckBox::new_();
    b->label(label);
    b->setState(state);
    b->setDefaultExtent();
    b->attachTo(group);
    return b;
}

StringView* graphLabel(const char* text) {
    StringView* s = StringView::new_();
    s->str(text);
    s->setDefaultExtent();
    return s;
}

ViewGroup* graphRow() { return ViewGroup::horizontal()->canStretchX(false)->canStretchY(false)->spaceViewsEqually(false); }

// A number page edits one scale's format through the view: -1 the X values.
class ScaleFormat final : public FormatClient {
public:
    ScaleFormat(XYGraphView* view, int scale) : view_(view), scale_(scale) {}
    Formatter* ownFormat() override {
        // The format of the X values is kept as the domain formatter of scale 0, so -1 looks
        // there.
        const XYGraticule* s = view_->xyDisplay()->scaleNumber(scale_ < 0 ? 0 : scale_);
        // Null tells the number page that the scale has no formatter of its own, rather than
        // handing out one it merely uses.
        if (scale_ < 0) return s->hasOwnDomainFormatter() ? s->domainFormatter() : nullptr;
        return s->hasOwnRangeFormatter() ? s->rangeFormatter() : nullptr;
    }
    // Setting goes through the view and not straight to the scale, so that markers, layout and
    // screen follow the new format.
    void ownFormat(Formatter* f) override {
        if (scale_ < 0)
            view_->formatter(f);
        else
            view_->formatterFor(f, scale_);
    }

private:
    XYGraphView* view_;
    int scale_;
};

// The cast is unchecked: the field must hold the LongInt that privateMainVG gave it.
std::int32_t bufferSizeIn(CXField* f) { return static_cast<LongInt*>(f->model())->longValue(); }

}  // namespace

// The General card.

ViewGroup* XYGraphView::privateMainVG() {
    if (!pages_) return nullptr;
    Pages& p = *pages_;
    const bool polar = display_->isPolar();
    ViewGroup* page = graphRow()->edge(false);
    // The cast gives null for another kind of device and also when there is no device.
    auto* mon = dynamic_cast<XYMonDev*>(graph());
    // Otherwise p.buffer stays null, which is how bufferModeChanged and setPrivateMain know that
    // there is no buffer group.
    if (display_->trackingEnabled() && mon) {
        p.bufferGroup = xygraphpropsTitled("Buffer Size");
        p.buffer = RadioVG::vertical()->addChoice("Infinite", 0)->addChoice("Finite", finiteBuffer);
        p.buffer->attachTo(p.bufferGroup);
        ViewGroup* size = graphRow()->edge(false);
        p.sizeLabel = graphLabel("Size: ");
        p.sizeLabel->attachTo(size);
        p.bufferSize = CXField::new_();
        // An infinite buffer shows 10000 here, so a switch to Finite starts from a usable number;
        // a buffer of 500 shows 500.
        p.bufferSize->privateModel(
            static_cast<LongInt*>(LongInt::new_())->longValue(mon->bufferSize() == 0 ? offeredBuffer : mon->bufferSize()));
        p.bufferSize->centerJustify();
        p.bufferSize->setDefaultExtent();
        p.bufferSize->attachTo(size);
        size->attachTo(p.bufferGroup);
        p.buffer->value(mon->bufferSize() == 0 ? 0 : finiteBuffer);
        p.buffer->dependentMessage(this, "bufferModeChanged");
        // The buffer group joins the inherited group when there is one and otherwise stands on
        // this page.
        if (initGroup())
            initGroup()->addVGToBottom(p.bufferGroup);
        else
            p.bufferGroup->attachTo(page);
        // Called once by hand so that the size field agrees with the radio choice from the start.
        bufferModeChanged();
    }
    TitledVG* layout = xygraphpropsTitled("Layout");
    layout->attachTo(page);
    for (int i = 0; i < 6; ++i) p.layout[i] = xygraphpropsBox(layoutLabels[i], displayMode_ & layoutBits[i], layout);
    if (polar) {
        // The box is shown off and locked on a polar graph. Because setPrivateMain passes over
        // locked boxes, the stored showTicLabels bit survives the dialog unchanged.
        p.layout[2]->setState(false);
        p.layout[2]->disableEditing();
    }
    TitledVG* grid = xygraphpropsTitled("Grid Type");
    grid->attachTo(page);
    p.grid = RadioVG::vertical()->addChoice("None", gridOff)->addChoice("Tic Marks", gridFrame);
    p.grid->addChoice("Axis", gridAxis)->addChoice("Lines", gridLines);
    // The Smith charts are offered to polar graphs alone, and setPrivateMain tests the same
    // condition again before it sets the grid.
    if (polar) p.grid->addChoice("Smith Chart", gridSmith)->addChoice("Inv Smith Chart", gridInvSmith);
    p.grid->value(display_->gridType());
    p.grid->attachTo(grid);
    TitledVG* markers = xygraphpropsTitled("Markers");
    markers->attachTo(page);
    p.markers = RadioVG::vertical()->addChoice("Off", 0)->addChoice("One", 1)->addChoice("Two", 2);
    p.markers->addChoice("Delta", 3);
    // The tests run from none to two, and whatever matches none of them shows as Delta. A graph
    // with just its second marker on therefore appears as Delta too.
    p.markers->value(markersOff() ? 0 : marker1() ? 1 : marker2() ? 2 : 3);
    p.markers->dependentMessage(this, "markerModeChanged");
    p.markers->attachTo(markers);
    p.interpolate = xygraphpropsBox("Interpolate", display_->markerInterpolate(), markers);
    // This needs both the marker radio and the Interpolate box, so it comes after both are made.
    markerModeChanged();
    return page;
}

XYGraphView* XYGraphView::bufferModeChanged() {
    if (!pages_ || !pages_->buffer) return this;
    const bool finite = pages_->buffer->value() == finiteBuffer;
    // The label is grayed along with the field, so the whole size line reads as out of use.
    for (View* v : {static_cast<View*>(pages_->bufferSize), static_cast<View*>(pages_->sizeLabel)}) {
        if (finite)
            v->enableEditing();
        else
            v->disableEditingAsGrayed();
    }
    return this;
}

XYGraphView* XYGraphView::markerModeChanged() {
    if (!pages_ || !pages_->interpolate) return this;
    if (pages_->markers->value() == 0)
        pages_->interpolate->disableEditing();
    else
        pages_->interpolate->enableEditing();
    return this;
}

void XYGraphView::setPrivateMain(ViewGroup*) {
    if (!pages_) return;
    Pages& p = *pages_;
    auto* mon = dynamic_cast<XYMonDev*>(graph());
    if (p.buffer && mon && display_->trackingEnabled()) {
        const bool finite = p.buffer->value() == finiteBuffer;
        // Infinite counts as size 0, so the number left in the grayed field is ignored.
        const std::int32_t v = finite ? bufferSizeIn(p.bufferSize) : 0;
        if (v != mon->bufferSize()) mon->bufferSize(!finite ? 0 : v <= 0 ? smallestBuffer : v);
    }
    // Starting from the present mode keeps bits that no box stands for. The boxes are gathered
    // first, so that displayMode runs at most once.
    std::int32_t mode = displayMode_;
    for (int i = 0; i < 6; ++i) {
        // A locked box says nothing about the user's wish, so its bit stays as it was.
        if (!p.layout[i]->editEnabled()) continue;
        mode = p.layout[i]->isActive() ? mode | layoutBits[i] : mode & ~layoutBits[i];
    }
    if (mode != displayMode_) displayMode(mode);
    const auto grid = static_cast<std::int16_t>(p.grid->value());
    // The comparison relies on the ordinary grid types being numbered up to gridLines and the
    // Smith types above it. A Smith type is thus kept from a graph that is not polar.
    if (grid <= gridLines || display_->isPolar()) display_->gridType(grid);
    // The values are those given to addChoice in privateMainVG, with Delta's 3 falling to the
    // default. Each branch may also change the height of the view through setMarkers.
    switch (p.markers->value()) {
        case 0: setMarkersOff(); break;
        case 1: setMarker1(); break;
        case 2: setMarker2(); break;
        default: setMarkersAll();
    }
    // The call is a toggle, so it is made only when the box and the display differ.
    if (p.interpolate->isActive() != display_->markerInterpolate()) toggleInterpolate();
    setModified();
}

// The Colors and Fonts cards.

ViewGroup* XYGraphView::privateColorsVG() {
    if (!pages_) return nullptr;
    TitledVG* group = TitledVG::new_();
    group->title("Display");
    group->makeHorizontal()->canStretchX(false)->canStretchY(false);
    group->betweenSpace(15);
    graphLabel("Background:")->attachTo(group);
    ColorField* f = ColorField::new_();
    // Without a current display driver there is no colour to look up by name, and index 0 serves
    // as the default.
    f->setDefaultIndex(currentDispDriver ? currentDispDriver->allocColorByName("Graph Background") : 0);
    f->enumValue(display_->backgroundColorIndex());
    f->setDefaultExtent();
    f->attachTo(group);
    pages_->background = f;
    return group;
}

void XYGraphView::setPrivateColors(ViewGroup*) {
    // The background field is null when the Colors card was not built, and the colour is then left
    // alone.
    if (!pages_ || !pages_->background) return;
    display_->backgroundColorIndex(pages_->background->enumValue());
    if (superView()) display();
}

ViewGroup* XYGraphView::privateFontsVG() {
    if (!pages_) return nullptr;
    TitledVG* group = TitledVG::new_();
    group->title("Scale Label");
    group->makeHorizontal()->canStretchX(false)->canStretchY(false);
    graphLabel("Text:")->attachTo(group);
    FontField* f = FontField::new_();
    f->defaultFontIndex(currentDispDriver ? currentDispDriver->allocFontByPropertyName("Graph Scale Label Text") : 0);
    f->fontValue(ticFont_);
    f->setDefaultExtent();
    f->attachTo(group);
    pages_->ticFont = f;
    return group;
}

void XYGraphView::setPrivateFonts(ViewGroup*) {
    // An unchanged font is not set again, which spares a layout and a redraw.
    if (pages_ && pages_->ticFont && pages_->ticFont->fontValue() != ticFont_) ticLabelFont(pages_->ticFont->fontValue());
}

// Passes the font to the tic marks, the Auto Scale button and the markers. The name and trace
// buttons are not touched here.
XYGraphView* XYGraphView::ticLabelFont(FontIndex f) {
    ticFont_ = f;
    xTics_->setFont(f);
    yTics_->setFont(f);
    for (TicMarks* t : rightTics_) t->setFont(f);
    autoScaleButton_->font(f);
    // The button is sized again because its text now has another font; the layout below then works
    // with the new size.
    autoScaleButton_->outsideExtent(autoScaleButton_->defaultExtent());
    for (int i = 0; i < display_->numMarkers(); ++i) display_->markerNumber(i)->font(f);
    layOut();
    if (superView()) display();
    return this;
}

// The Traces, Scales and Number cards.

PTabVG* XYGraphView::addPropertiesTo(PropDlg* dialog) {
    // Drops what an earlier dialog may have left. Pages has no destructor of its own, so this
    // frees the record and its lists but not the controls they point to.
    delete pages_;
    // The record has to exist before the inherited call, since the card methods answer null
    // without it.
    pages_ = new Pages;
    super::addPropertiesTo(dialog);
    Pages& p = *pages_;
    RoloDex* cards = dialog->roloDex();
    const bool polar = display_->isPolar(), tracking = display_->trackingEnabled();

    ViewGroup* traces = graphRow();
    TraceInfoVG::returnTraceTextVG(5)->attachTo(traces);
    for (int t = 0; t < display_->numTraces(); ++t) {
        TraceInfoVG* panel = TraceInfoVG::new_();
        panel->forGraph(display_)->atTrace(t);
        panel->attachTo(traces);
        p.traces.push_back(panel);
    }
    cards->addTabVg("Traces", traces);

    ViewGroup* scales = graphRow();
    ScaleInfoVG::returnScaleTextVG(polar, tracking, 5, true, 0)->attachTo(scales);
    const auto panel = [&](int i, bool x) {
        ScaleInfoVG* s = ScaleInfoVG::new_();
        // The X panel also works on scale 0. It and the main scale are marked as always shown, in
        // line with scaleShown, which never hides scale 0.
        s->forGraph(display_)->forDevice(graph())->atScale(i)->isXAxis(x)->alwaysShown(x || i == 0);
        s->fillInValues();
        s->attachTo(scales);
        return s;
    };
    // On a polar graph xScale stays null, and the code here and in setPropertiesFrom tests for
    // that.
    if (!polar) p.xScale = panel(0, true);
    for (int i = 0; i < display_->numScales(); ++i) p.scales.push_back(panel(i, false));
    if (p.xScale) {
        // Both panels edit scale 0, so they are coupled in both directions. The display must have
        // at least one scale for this.
        p.xScale->penCoupledTo(p.scales[0]);
        p.scales[0]->penCoupledTo(p.xScale);
    }
    // Starts at 1 because the main scale's panel is the one the others are registered with; a
    // graph with a single scale registers none.
    for (std::size_t i = 1; i < p.scales.size(); ++i) p.scales[0]->registerAnAutoAutoScaleSlave(p.scales[i]);
    cards->addTabVg("Scales", scales);

    ViewGroup* formats = ViewGroup::vertical()->canStretchX(false)->canStretchY(false)->spaceViewsEqually(false);
    const auto format = [&](int scale, const std::string& title) {
        NumFormatVG* f = NumFormatVG::new_();
        f->title(title.c_str());
        f->showInt(false);
        // The number is kept in the client, so one class serves the X values, as -1, and each
        // scale.
        f->formatView(new ScaleFormat(this, scale));
        f->attachTo(formats);
        return f;
    };
    if (!polar) p.xFormat = format(-1, "X: " + display_->scaleNumber(0)->domainName());
    const char axis = polar ? 'R' : 'Y';
    for (int i = 0; i < display_->numScales(); ++i) {
        const std::string& name = display_->scaleNumber(i)->scaleName();
        // Holds 95 characters and the end mark; snprintf cuts a longer name. Scale 1 named Load
        // gives "Y Right1: Load", or "R Right1: Load" on a polar graph.
        char title[96];
        if (i == 0)
            std::snprintf(title, sizeof title, "%c Main: %s", axis, name.c_str());
        else
            std::snprintf(title, sizeof title, "%c Right%d: %s", axis, i, name.c_str());
        p.scaleFormats.push_back(format(i, title));
    }
    cards->addTabVg(NumFormatVG::defaultTabName(), formats);
    return this;
}

PTabVG* XYGraphView::setPropertiesFrom(PropDlg* dialog) {
    // The inherited part runs while pages_ still exists, because the setters for the General,
    // Colors and Fonts cards read their controls from it.
    super::setPropertiesFrom(dialog);
    if (!pages_) return this;
    Pages& p = *pages_;
    for (TraceInfoVG* t : p.traces) t->accept();
    if (p.xScale) p.xScale->accept();
    for (ScaleInfoVG* s : p.scales) s->accept();
    if (p.xFormat) p.xFormat->accept();
    for (NumFormatVG* f : p.scaleFormats) f->accept();
    delete pages_;
    // Cleared along with the delete, since other methods take a pointer that is not null as a sign
    // that the cards are there.
    pages_ = nullptr;
    // Layout and redraw wait until the last panel is accepted, so they see the new settings
    // together.
    layOut();
    if (superView()) display();
    setModified();
    return this;
}

// The inherited application ends here without a dialog, and the cards are still to be
// read then; a dialog cancelled by the user comes with it.
PTabVG* XYGraphView::cancelledPropertiesFrom(PropDlg* dialog) {
    if (dialog) {
        delete pages_;
        pages_ = nullptr;
    }
    return super::cancelledPropertiesFrom(dialog);
}

// The number formats.

Formatter* XYGraphView::formatter() const { return display_->scaleNumber(0)->domainFormatter(); }

XYGraphView* XYGraphView::formatter(Formatter* f) {
    display_->scaleNumber(0)->domainFormatter(f);
    // The formatter is read back from scale 0, and that object is the one given to the markers.
    // The other scales receive copies, so they do not share it.
    Formatter* shared = display_->scaleNumber(0)->domainFormatter();
    display_->updateMarkerXFormatters(shared);
    for (int i = 1; i < display_->numScales(); ++i)
        display_->scaleNumber(i)->domainFormatter(GenField::copyFormatter(shared));
    // The labels are made again after the formatters are in place, as their text depends on them.
    display_->updateMarkerLabels();
    layOut();
    if (superView()) display();
    return this;
}

Formatter* XYGraphView::formatterFor(int scale) const {
    const XYGraticule* s = display_->scaleNumber(scale);
    return s ? s->rangeFormatter() : nullptr;
}

// Takes charge of f in either case: it goes to the scale, or is freed here when there is no such
// scale. The caller must not free it afterwards.
XYGraphView* XYGraphView::formatterFor(Formatter* f, int scale) {
    XYGraticule* s = display_->scaleNumber(scale);
    if (!s) {
        GenField::freeFormatter(f);
        return this;
    }
    s->rangeFormatter(f);
    display_->updateMarkerYFormattersFor(scale, s->rangeFormatter());
    layOut();
    if (superView()) display();
    return this;
}

// The small dialogs.

namespace {

// A dialog of one panel beside its labels, opened at the given point; accepted, it runs
// accepted while the panel is still there. Answers whether it was accepted.
bool editPanel(const std::string& title, ViewGroup* labels, ViewGroup* panel, PackedPoint at,
               const std::function<void()>& accepted) {
    Owned<DlgBox> dialog(DlgBox::new_());
    dialog->title(title.c_str());
    dialog->addOKButton();
    dialog->addCancelButton();
    ViewGroup* both = graphRow();
    // The labels are attached before the panel, which puts them first in the row.
    labels->attachTo(both);
    panel->attachTo(both);
    dialog->addField(both);
    dialog->setDefaultExtent();
    dialog->outsideOrigin(at);
    // On cancel the accepted function is not run, so the values typed into the panel are dropped
    // with the dialog.
    if (!dialog->edit()) return false;
    accepted();
    return true;
}

}  // namespace

XYGraphView* XYGraphView::setRightScale(int scale) {
    // A negative number means the X scale, as in ScaleFormat, and its settings are held by scale
    // 0.
    XYGraticule* s = display_->scaleNumber(scale < 0 ? 0 : scale);
    if (!s) return this;
    const bool x = scale < 0;
    ScaleInfoVG* panel = ScaleInfoVG::new_();
    panel->forGraph(display_)->forDevice(graph())->atScale(x ? 0 : scale)->isXAxis(x)->alwaysShown(scale <= 0);
    panel->fillInValues();
    ViewGroup* labels = ScaleInfoVG::returnScaleTextVG(display_->isPolar(), display_->trackingEnabled(), 0, false, scale);
    Button* button = x ? xNameButton_ : yNameButton(scale);
    const std::string name = x ? s->domainName() : s->scaleName();
    // The panel is captured as a plain pointer, which works because editPanel calls the function
    // before its dialog goes away.
    if (!editPanel("Edit " + name, labels, panel, belowButton(button), [panel] { panel->accept(); })) return this;
    layOut();
    if (superView()) display();
    changedAt(static_cast<Change>(13), 15);
    setModified();
    return this;
}

XYGraphView* XYGraphView::setTraceAttributes(int trace) {
    XYTrace* t = display_->traceNumber(trace);
    // A trace number the display does not know opens no dialog.
    if (!t) return this;
    TraceInfoVG* panel = TraceInfoVG::new_();
    panel->forGraph(display_)->atTrace(trace);
    if (!editPanel("Edit " + t->traceName(), TraceInfoVG::returnTraceTextVG(0), panel, belowButton(traceButton(trace)),
                   [panel] { panel->accept(); }))
        return this;
    // The panel may have renamed the trace. syncButtons first copies the new name to the button,
    // and traceNameEdited then reads the buttons and tells the device. In the other order the
    // button would still hold the old name.
    if (syncButtons()) traceNameEdited();
    layOut();
    if (superView()) display();
    changedAt(static_cast<Change>(13), 15);
    setModified();
    return this;
}

}  // namespace qel
