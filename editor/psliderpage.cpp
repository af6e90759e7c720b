// The Slider's and the Knob's properties page.

#include <cmath>

#include "editor/cxfield.h"
#include "editor/dialogparts.h"
#include "editor/enumfield.h"
#include "editor/initialvaluerow.h"
#include "editor/labelledgroup.h"
#include "editor/numformatvg.h"
#include "editor/propgroups.h"
#include "editor/pslider.h"
#include "editor/realslider.h"
#include "kinds/slider.h"
#include "runtime/block.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/buttonset.h"
#include "toolkit/stringview.h"
#include "toolkit/titledvg.h"
#include "values/container.h"
#include "values/real.h"

namespace qel {

namespace {

// The detent row's two labels, padded as the row has always been.
constexpr const char* detentsText = "Detents:            ";
constexpr const char* stepsText = "Steps/Decade:   ";

TitledVG* psliderColumn(const char* title, ViewGroup* page) {
    TitledVG* g = addTitledGroup(title, page);
    g->spaceViewsEqually(false);
    return g;
}

}  // namespace

// Builds the page from the current state and keeps the controls in page_, from which
// setPrivateMain reads them back. Nothing in the slider changes while the page is open.
ViewGroup* PSlider::privateMainVG() {
    Slider* m = slider();
    if (!m || !widget_) return nullptr;
    const bool integer = m->dataContainer() && m->dataContainer()->isLongInt();
    ViewGroup* page = ViewGroup::horizontal()->canStretchX(false)->canStretchY(false)->edge(false);

    TitledVG* layout = psliderColumn("Layout", page);
    page_.layout = addOrientationButtons(vertical_, layout);
    page_.digital = addBox<CheckBox>("Show Digital Display", !fastMode_, layout);

    TitledVG* scale = psliderColumn("Scale", page);
    page_.tics = addBox<CheckBox>("Show Tic Marks", widget_->doSliderTics(), scale);
    // A long integer slider gets no logarithmic box, so page_.log stays null and setPrivateMain
    // has to test it.
    if (!integer) {
        page_.log = addBox<CheckBox>("Logarithmic", widget_->isLogarithmic(), scale);
        page_.log->onAction(Block::new_()->receiverSelector(this, "logScaleOn"));
        page_.log->offAction(Block::new_()->receiverSelector(this, "logScaleOff"));
    }
    page_.spacing = newLabelSpacingField(widget_->userSpacing());
    addLabelledRow("Label Spacing:", page_.spacing, scale);
    double detent = 0;
    // The const pointer picks the overload that fills detent in; setPrivateMain uses the other
    // one, which takes a pointer to a const value.
    static_cast<const Slider*>(m)->detentSize(&detent);
    if (integer) detent = std::trunc(detent);
    page_.detent = newRealField(detent, 10);
    // The label is kept so that logScaleOn and logScaleOff can rewrite it while the page is open.
    addLabelledRow(widget_->isLogarithmic() ? stepsText : detentsText, page_.detent, scale, &page_.detentLabel);

    // The start settings stand one above the other, so that the page fits a small screen.
    ViewGroup* start = ViewGroup::vertical()->canStretchX(false)->canStretchY(false)->edge(false);
    start->attachTo(page);
    // Attached here, the groups have a superView, so placeStartGroupsIn in the base leaves them
    // out of its own row.
    if (executionGroup()) executionGroup()->attachTo(start);
    if (InitVG* init = initGroup()) {
        page_.initial = CXField::new_();
        page_.initial->fieldWidth(10);
        addInitialValueRow(init, page_.initial, m);
        init->attachTo(start);
    }
    return page;
}

// Only the label follows the box. The number in the field is not converted, and logarithmic_ keeps
// its value until setPrivateMain.
PSlider* PSlider::logScaleOn() {
    if (page_.detentLabel) page_.detentLabel->str(stepsText);
    return this;
}

PSlider* PSlider::logScaleOff() {
    if (page_.detentLabel) page_.detentLabel->str(detentsText);
    return this;
}

// Turns the entered number into one the scale can use. An integer slider drops the fraction, so
// 2.7 becomes 2; a linear real one takes the number as it is; a logarithmic one needs a whole
// count of at least 1, so 0.3 becomes 1 and 2.5 becomes 3.
double PSlider::detentFromPage(double entered) const {
    const Slider* m = slider();
    if (m->dataContainer() && m->dataContainer()->isLongInt()) {
        if (entered > 2147483647.0 || entered < -2147483648.0) {
            char text[Real::defaultTextRoom];
            Real::defaultText(entered, text);
            addErrorInfo("Incorrect detent value");
            errorNumberWithStrWithStrWithStr(401, text, "-2147483648", "2147483647");
        }
        return std::trunc(entered);
    }
    if (!logarithmic_) return entered;
    return entered < 1 ? 1 : std::round(entered);
}

// A refused detent leaves the execution settings and the modified mark as they were.
void PSlider::setPrivateMain(ViewGroup*) {
    // The settings above the detent, from the initial value to the label spacing, are already
    // applied when detentFromPage refuses a number. A setting that must not survive a refusal
    // belongs after that call.
    Slider* m = slider();
    if (!m || !widget_ || !page_.layout) return;
    setInitGroup();
    if (page_.initial) takeInitialValue(m, page_.initial);
    if ((page_.layout->activeButton() == 1) != vertical_) toggleHorizontalVertical();
    // The box shows the opposite of fastMode_, so equal values mean that it was changed: ticked
    // while fastMode_ is true calls for a toggle.
    if (page_.digital->isActive() == fastMode_) toggleBriefMode();
    if (page_.tics->isActive() != tics_) {
        tics_ = page_.tics->isActive();
        widget_->doSliderTics(tics_);
    }
    // View, widget and object each hold this flag and are set together. It must happen before
    // detentFromPage, which reads logarithmic_ to choose its rounding.
    if (page_.log && page_.log->isActive() != logarithmic_) {
        logarithmic_ = page_.log->isActive();
        widget_->isLogarithmic(logarithmic_);
        m->isLogarithmic(logarithmic_);
    }
    labelSpacing_ = static_cast<std::int16_t>(page_.spacing->enumValue());
    widget_->userSpacing(labelSpacing_);
    const double detent = detentFromPage(static_cast<Container*>(page_.detent->model())->realValue());
    m->detentSize(&detent);
    m->changedAt(Change::range, 0);
    setExecutionGroup();
    if (superView()) extent(extent());
    widget_->repaint();
    m->setModified();
}

// The base makes the number page, so it runs first. numberPage() is null when the base made none.
PTabVG* PSlider::addPropertiesTo(PropDlg* dialog) {
    super::addPropertiesTo(dialog);
    if (NumFormatVG* number = numberPage()) {
        const Slider* m = slider();
        const bool integer = m && m->dataContainer() && m->dataContainer()->isLongInt();
        number->showInt(integer)->showReal(!integer)->configurePanel();
    }
    return this;
}

// Applying ends here too, since the base's setPropertiesFrom calls this last. Clearing page_ keeps
// a later setPrivateMain from using controls of a closed dialog.
PTabVG* PSlider::cancelledPropertiesFrom(PropDlg* dialog) {
    page_ = {};
    return super::cancelledPropertiesFrom(dialog);
}

}  // namespace qel
