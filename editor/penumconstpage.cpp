// The Selection Control's properties page.

#include "editor/enumfield.h"
#include "editor/enumslider.h"
#include "editor/infopanel.h"
#include "editor/penumconst.h"
#include "editor/propgroups.h"
#include "kinds/enumconst.h"
#include "toolkit/buttonset.h"
#include "toolkit/stringview.h"
#include "toolkit/titledvg.h"
#include "values/container.h"
#include "values/cstring.h"
#include "values/enum.h"

namespace qel {

namespace {

// The page's labels of the presentations, in the order of their numbers.
constexpr const char* presentationLabels[] = {"Radio Buttons", "Cyclic Button", "List",
                                              "Drop-Down List", "Pop-Up List", "Slider List"};

TitledVG* penumconstTitledColumn(const char* title) {
    TitledVG* g = TitledVG::new_();
    g->title(title);
    g->makeVertical()->canStretchX(false)->canStretchY(false)->spaceViewsEqually(false);
    return g;
}

ButtonSet* radioButtons(std::initializer_list<const char*> labels, int active) {
    ButtonSet* set = ButtonSet::new_();
    for (const char* label : labels) set->addButton(label);
    set->activateButton(active);
    set->setDefaultExtent();
    return set;
}

}  // namespace

ViewGroup* PEnumConst::privateMainVG() {
    EnumConst* m = enumConst();
    ViewGroup* page = ViewGroup::horizontal()->canStretchX(false)->canStretchY(false)->edge(false);

    TitledVG* format = penumconstTitledColumn("Format");
    formatButtons_ = radioButtons({presentationLabels[0], presentationLabels[1], presentationLabels[2],
                                   presentationLabels[3], presentationLabels[4], presentationLabels[5]},
                                  selectionFormat_);
    formatButtons_->dependentMessage(this, Selector("formatModeChanged"));
    formatButtons_->attachTo(format);
    format->attachTo(page);

    ViewGroup* middle = ViewGroup::vertical()->canStretchX(false)->canStretchY(false)->edge(false);
    if (executionGroup()) executionGroup()->attachTo(middle);
    layoutGroup_ = penumconstTitledColumn("Slider List Layout");
    auto* s = selectionFormat_ == slider ? static_cast<EnumSlider*>(valueField_) : nullptr;
    layoutButtons_ = radioButtons({"Horizontal", "Vertical"}, s && !s->isVertical() ? 0 : 1);
    layoutButtons_->attachTo(layoutGroup_);
    layoutGroup_->attachTo(middle);
    middle->attachTo(page);
    formatModeChanged();

    if (InitVG* init = initGroup()) {
        ViewGroup* row = ViewGroup::horizontal()->canStretchX(false)->canStretchY(false)->edge(false);
        StringView* label = StringView::new_();
        label->str("Initial Value: ");
        label->setDefaultExtent();
        label->attachTo(row);
        initialField_ = EnumField::new_();
        auto* value = m ? dynamic_cast<Enum*>(m->dataContainer()) : nullptr;
        initialField_->privateModel(value ? value->copy() : Enum::new_());
        Container* initial = m ? m->initialValue() : nullptr;
        if (initial && initial->str()) initialField_->str(initial->str());
        fitChoices(initialField_);
        initialField_->attachTo(row);
        init->addVGToTop(row);
        init->attachTo(page);
    }
    return page;
}

PEnumConst* PEnumConst::formatModeChanged() {
    if (!formatButtons_ || !layoutGroup_) return this;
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
        if (!m->initialValue()) m->initialValue(CString::new_());
        m->initialValue()->str(initialField_->str());
    }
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

PTabVG* PEnumConst::cancelledPropertiesFrom(PropDlg* dialog) {
    formatButtons_ = layoutButtons_ = nullptr;
    layoutGroup_ = nullptr;
    initialField_ = nullptr;
    return super::cancelledPropertiesFrom(dialog);
}

}  // namespace qel
