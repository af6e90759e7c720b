// The indicators' common properties page.

#include "editor/colorfield.h"
#include "editor/cxfield.h"
#include "editor/dialogparts.h"
#include "editor/enumfield.h"
#include "editor/labelledgroup.h"
#include "editor/pindicator.h"
#include "editor/propgroups.h"
#include "kinds/indicator.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/buttonset.h"
#include "toolkit/titledvg.h"
#include "values/container.h"

namespace qel {

namespace {

// The cast is unchecked: f must edit a Container, as the two limit fields takeLimits passes do.
double pindicatorReal(CXField* f) { return static_cast<Container*>(f->model())->realValue(); }

}  // namespace

// Fills page_ while building the page. Fields the kind lacks stay null, the tic box for type 2 and
// the limits and colours for anything but type 1, and setPrivateMain and takeLimits test for that.
ViewGroup* PIndicator::privateMainVG() {
    const std::int16_t type = indicatorType();
    ViewGroup* page = ViewGroup::vertical()->canStretchX(false)->canStretchY(false)->edge(false)->leftJustify();
    ViewGroup* row = ViewGroup::horizontal()->canStretchX(false)->canStretchY(false)->edge(false);
    row->attachTo(page);
    if (InitVG* init = initGroup()) init->attachTo(row);
    TitledVG* layout = addTitledGroup("Layout", row);
    layout->spaceViewsEqually(false);
    page_.layout = addOrientationButtons(vertical_, layout);
    page_.digital = addBox<CheckBox>("Show Digital Display", !brief_, layout);

    // One row, so that the kinds' own groups below fit a small screen.
    TitledVG* scale = addTitledGroup("Scale", row);
    scale->spaceViewsEqually(false);
    if (type != 2) page_.tics = addBox<CheckBox>("Show Tic Marks", showsTics(), scale);
    page_.log = addBox<CheckBox>("Logarithmic", logarithmic_, scale);
    page_.spacing = newLabelSpacingField(labelSpacing_);
    addLabelledRow("Label Spacing:", page_.spacing, scale);

    auto* bar = dynamic_cast<Indicator*>(device());
    if (type == 1 && bar) {
        LabelledGroup limits(page, "Limits", -1);
        page_.colors[0] = limits.add("High Color:", newColorField(defaultHi_, hi_));
        page_.high = limits.add("High Limit:", newRealField(bar->highSplitValue(), 8));
        page_.colors[1] = limits.add("Mid  Color:", newColorField(defaultMid_, mid_));
        page_.low = limits.add("Low  Limit:", newRealField(bar->lowSplitValue(), 8));
        page_.colors[2] = limits.add("Low  Color:", newColorField(defaultLow_, low_));
        // A limit fed by a pin is still shown, but it cannot be edited here.
        if (bar->inputTagged("High Limit")) page_.high->disableEditing();
        if (bar->inputTagged("Low Limit")) page_.low->disableEditing();
    }
    return page;
}

// The start settings are the base's, applied before the page.
void PIndicator::setPrivateMain(ViewGroup*) {
    if (!page_.layout) return;
    // The toggles flip the present state, so they may run only where the page disagrees with the
    // view. Button 1 stands for vertical.
    if ((page_.layout->activeButton() == 1) != vertical_) toggleHorizontalVertical();
    // The box says the read-out is shown and brief_ says it is hidden, so equal values mean that
    // the setting was changed.
    if (page_.digital->isActive() == brief_) toggleBriefMode();
    if (page_.log->isActive() != logarithmic_) isLogarithmic(!logarithmic_);
    labelSpacing(static_cast<std::int16_t>(page_.spacing->enumValue()));
    if (page_.tics && page_.tics->isActive() != showsTics()) showTics(page_.tics->isActive());
    takeLimits();
    if (superView()) extent(extent());
    refresh();
    setModified();
}

// Equal limits are accepted and leave no mid zone. With a high of 20 and a low of 50 the model
// keeps both of its old limits, but the zone colours are taken all the same.
void PIndicator::takeLimits() {
    auto* bar = dynamic_cast<Indicator*>(device());
    if (bar && page_.high && page_.low) {
        const double lo = pindicatorReal(page_.low), hi = pindicatorReal(page_.high);
        if (hi >= lo) {
            bar->lowSplitValue(lo);
            bar->highSplitValue(hi);
        } else {
            disableCautionCancel();
            caution("The High Limit must be >= to the Low Limit.");
        }
    }
    if (page_.colors[0]) zoneColors(page_.colors[0]->enumValue(), page_.colors[1]->enumValue(), page_.colors[2]->enumValue());
}

PTabVG* PIndicator::cancelledPropertiesFrom(PropDlg* dialog) {
    // With the pointers cleared, a later setPrivateMain returns at its first test instead of
    // reaching for the fields of a cancelled page.
    page_ = {};
    return PValueView::cancelledPropertiesFrom(dialog);
}

}  // namespace qel
