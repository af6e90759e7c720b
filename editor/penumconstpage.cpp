// The Selection Control's properties page.

#include "editor/dialogparts.h"
#include "editor/enumfield.h"
#include "editor/enumslider.h"
#include "editor/infopanel.h"
#include "editor/penumconst.h"
#include "editor/propgroups.h"
#include "kinds/enumconst.h"
#include "toolkit/buttonset.h"
#include "toolkit/titledvg.h"
#include "values/container.h"
#include "values/cstring.h"
#include "values/enum.h"

namespace qel {

namespace {

// The page's labels of the presentations, in the order of their numbers.
constexpr const char* presentationLabels[] = {"Radio Buttons", "Cyclic Button", "List",
                                              "Drop-Down List", "Pop-Up List", "Slider List"};

}  // namespace

// Builds the page from left to right: the formats, a middle column with the execution settings and
// the slider layout, then the start settings if the base has any. The fields are kept as members
// because formatModeChanged and setPrivateMain read them later.
ViewGroup* PEnumConst::privateMainVG() {
    EnumConst* m = enumConst();
    ViewGroup* page = ViewGroup::horizontal()->canStretchX(false)->canStretchY(false)->edge(false);

    TitledVG* format = addTitledGroup("Format", page);
    format->spaceViewsEqually(false);
    formatButtons_ = ButtonSet::new_();
    for (const char* label : presentationLabels) formatButtons_->addButton(label);
    // Buttons were added in the order of the Format numbers, so the number is also the button's
    // index: 3 (dropDown) activates "Drop-Down List".
    formatButtons_->activateButton(selectionFormat_);
    formatButtons_->setDefaultExtent();
    formatButtons_->dependentMessage(this, Selector("formatModeChanged"));
    formatButtons_->attachTo(format);

    ViewGroup* middle = ViewGroup::vertical()->canStretchX(false)->canStretchY(false)->edge(false);
    if (executionGroup()) executionGroup()->attachTo(middle);
    layoutGroup_ = addTitledGroup("Slider List Layout", middle);
    layoutGroup_->spaceViewsEqually(false);
    // valueField_ is an EnumSlider only while the slider is in force; with another presentation
    // the layout starts as vertical.
    auto* s = selectionFormat_ == slider ? static_cast<EnumSlider*>(valueField_) : nullptr;
    layoutButtons_ = addOrientationButtons(!s || s->isVertical(), layoutGroup_);
    middle->attachTo(page);
    // Needs formatButtons_ and layoutGroup_ set, otherwise it returns without setting the layout
    // group's state.
    formatModeChanged();

    if (InitVG* init = initGroup()) {
        initialField_ = EnumField::new_();
        auto* value = m ? dynamic_cast<Enum*>(m->dataContainer()) : nullptr;
        // The field edits a copy, so a choice on the page leaves the object's current value alone.
        initialField_->privateModel(value ? value->copy() : Enum::new_());
        Container* initial = m ? m->initialValue() : nullptr;
        if (initial && initial->str()) initialField_->str(initial->str());
        fitChoices(initialField_);
        init->addVGToTop(addLabelledRow("Initial Value: ", initialField_, nullptr));
        init->attachTo(page);
    }
    return page;
}

PEnumConst* PEnumConst::formatModeChanged() {
    if (!formatButtons_ || !layoutGroup_) return this;
    // Reads the button rather than selectionFormat_, which changes only when setPrivateMain
    // applies the page.
    if (formatButtons_->activeButton() == slider)
        layoutGroup_->enableEditing();
    else
        layoutGroup_->disableEditing();
    return this;
}

// The start settings are the base's; the page adds the initial entry, the presentation
// and the slider's orientation.
void PEnumConst::setPrivateMain(ViewGroup*) {
    EnumConst* m = enumConst();
    if (m && initialField_) {
        // The initial entry is kept as text, in a CString made the first time one is stored.
        if (!m->initialValue()) m->initialValue(CString::new_());
        m->initialValue()->str(initialField_->str());
    }
    // Must come before the orientation: it swaps the widget, and the cast below holds only once
    // valueField_ is the slider. Changing from buttons to a vertical slider thus works in one
    // pass.
    if (formatButtons_) selectionFormat(formatButtons_->activeButton());
    if (selectionFormat_ == slider && layoutButtons_) {
        auto* s = static_cast<EnumSlider*>(valueField_);
        const bool vertical = layoutButtons_->activeButton() == 1;
        if (vertical != s->isVertical()) {
            vertical ? s->makeVertical() : s->makeHorizontal();
            fitFrame();
        }
    }
    setModified();
}

// Clears the page's pointers, so that the nil tests in the methods above hold once the dialog is
// gone.
PTabVG* PEnumConst::cancelledPropertiesFrom(PropDlg* dialog) {
    formatButtons_ = layoutButtons_ = nullptr;
    layoutGroup_ = nullptr;
    initialField_ = nullptr;
    return super::cancelledPropertiesFrom(dialog);
}

}  // namespace qel
