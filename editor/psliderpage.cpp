// The Slider's and the Knob's properties page.

#include <cmath>
#include <string>

#include "editor/cxfield.h"
#include "editor/enumfield.h"
#include "editor/labelledgroup.h"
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
    TitledVG* g = TitledVG::new_();
    g->title(title);
    g->makeVertical()->canStretchX(false)->canStretchY(false)->spaceViewsEqually(false);
    g->attachTo(page);
    return g;
}

CheckBox* psliderBox(const char* label, bool on, View* group) {
    CheckBox* b = CheckBox::new_();
    b->label(label);
    b->setState(on);
    b->setDefaultExtent();
    b->attachTo(group);
    return b;
}

// A label and its field side by side.
template <class Field>
Field* labelledRow(StringView* label, Field* field, View* group) {
    ViewGroup* row = ViewGroup::horizontal()->canStretchX(false)->canStretchY(false)->edge(false);
    label->setDefaultExtent();
    label->attachTo(row);
    field->setDefaultExtent();
    field->attachTo(row);
    row->attachTo(group);
    return field;
}

StringView* textLabel(const char* text) {
    StringView* s = StringView::new_();
    s->str(text);
    return s;
}

}  // namespace

ViewGroup* PSlider::privateMainVG() {
    Slider* m = slider();
    if (!m || !widget_) return nullptr;
    const bool integer = m->dataContainer() && m->dataContainer()->isLongInt();
    ViewGroup* page = ViewGroup::horizontal()->canStretchX(false)->canStretchY(false)->edge(false);

    TitledVG* layout = psliderColumn("Layout", page);
    page_.layout = ButtonSet::new_();
    page_.layout->addButton("Horizontal");
    page_.layout->addButton("Vertical");
    page_.layout->activateButton(vertical_ ? 1 : 0);
    page_.layout->setDefaultExtent();
    page_.layout->attachTo(layout);
    page_.digital = psliderBox("Show Digital Display", !fastMode_, layout);

    TitledVG* scale = psliderColumn("Scale", page);
    page_.tics = psliderBox("Show Tic Marks", widget_->doSliderTics(), scale);
    if (!integer) {
        page_.log = psliderBox("Logarithmic", widget_->isLogarithmic(), scale);
        page_.log->onAction(Block::new_()->receiverSelector(this, "logScaleOn"));
        page_.log->offAction(Block::new_()->receiverSelector(this, "logScaleOff"));
    }
    page_.spacing = labelledRow(textLabel("Label Spacing:"), newLabelSpacingField(widget_->userSpacing()), scale);
    double detent = 0;
    static_cast<const Slider*>(m)->detentSize(&detent);
    if (integer) detent = std::trunc(detent);
    page_.detentLabel = textLabel(widget_->isLogarithmic() ? stepsText : detentsText);
    page_.detent = newRealField(detent, 10);
    labelledRow(page_.detentLabel, page_.detent, scale);

    // The start settings stand one above the other, so that the page fits a small screen.
    ViewGroup* start = ViewGroup::vertical()->canStretchX(false)->canStretchY(false)->edge(false);
    start->attachTo(page);
    if (executionGroup()) executionGroup()->attachTo(start);
    if (InitVG* init = initGroup()) {
        Container* initial = m->initialValue() ? m->initialValue() : m->dataContainer();
        page_.initial = CXField::new_();
        page_.initial->privateModel(initial ? initial->copy() : Real::new_());
        page_.initial->fieldWidth(10);
        ViewGroup* row = ViewGroup::horizontal()->canStretchX(false)->canStretchY(false)->edge(false);
        labelledRow(textLabel("Initial Value: "), page_.initial, row);
        init->addVGToTop(row);
        init->attachTo(start);
    }
    return page;
}

PSlider* PSlider::logScaleOn() {
    if (page_.detentLabel) page_.detentLabel->str(stepsText);
    return this;
}

PSlider* PSlider::logScaleOff() {
    if (page_.detentLabel) page_.detentLabel->str(detentsText);
    return this;
}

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

// The start settings are the base's, applied before the page.
void PSlider::setPrivateMain(ViewGroup*) {
    Slider* m = slider();
    if (!m || !widget_ || !page_.layout) return;
    if (page_.initial) {
        auto* typed = static_cast<Container*>(page_.initial->model());
        if (m->initialValue())
            m->initialValue()->copyFrom(typed);
        else
            m->initialValue(static_cast<Container*>(typed->copy()));
    }
    if ((page_.layout->activeButton() == 1) != vertical_) toggleHorizontalVertical();
    if (page_.digital->isActive() == fastMode_) toggleBriefMode();
    if (page_.tics->isActive() != tics_) {
        tics_ = page_.tics->isActive();
        widget_->doSliderTics(tics_);
    }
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
    if (superView()) extent(extent());
    widget_->repaint();
    m->setModified();
}

PTabVG* PSlider::cancelledPropertiesFrom(PropDlg* dialog) {
    page_ = {};
    return super::cancelledPropertiesFrom(dialog);
}

}  // namespace qel
