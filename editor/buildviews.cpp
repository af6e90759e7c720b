/*
 * Lays out the views of the signal and record building devices and ties their fields to the
 * device's components. install creates the parts without any device values; refresh then finds
 * them again and binds each to its component, editable only while no run holds the view. The parts
 * are looked up in the view tree rather than kept in members, so the order in which install adds
 * them matters. The one-choice views share layout and refresh, and differ in the enumeration that
 * choice returns.
 */
#include "editor/buildviews.h"

#include "editor/cxfield.h"
#include "editor/enumcycfield.h"
#include "editor/labeledfieldsview.h"
#include "kinds/recordbuild.h"
#include "kinds/signalbuild.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "toolkit/stringview.h"
#include "toolkit/viewgroup.h"
#include "values/enum.h"
#include "values/real.h"

namespace qel {

// The choice buttons send setModified by name, so both classes that create such buttons list it
// here.
QEL_DEFINE_CLASS(PToSpec, nullptr, QEL_METHOD("setModified", &PToSpec::setModified));
QEL_DEFINE_CLASS(OneChoiceView, nullptr, QEL_METHOD("setModified", &OneChoiceView::setModified));
QEL_DEFINE_CLASS(PFromSpec, nullptr);
QEL_DEFINE_CLASS(PToRecord, nullptr);
QEL_DEFINE_CLASS(PSubRecord, nullptr);

namespace {

// PToSpec's parts, top down.
constexpr int modeAt = 0;
constexpr int rangeAt = 1;
constexpr int mappingAt = 2;

// Answers null for a missing view, a view without parts or an index out of range, so lookups can
// be nested without checks between them.
View* buildviewsSubViewAt(const View* v, int i) {
    return v && v->subViews() && i >= 0 && i < v->subViews()->size() ? static_cast<View*>(v->subViews()->at(i)) : nullptr;
}

EnumCycField* choiceButton(PTabVG* view) {
    auto* f = static_cast<EnumCycField*>(EnumCycField::new_());
    f->dependentMessage(view, Selector("setModified"));
    return f;
}


}  // namespace

// The mode button, the range row and the mapping row must be added in this order, which modeAt,
// rangeAt and mappingAt repeat. Fields inside a row are attached to the row, so each is also made
// known to the view with addField.
void PToSpec::install() {
    makeVertical();
    centerJustify();
    edgeTopBottomLeftRight(2, 2, 2, 2);
    attachField(choiceButton(this));
    ViewGroup* range = ViewGroup::horizontal()->edge(false)->canStretchY(false);
    range->attachTo(this);
    for (int i = 0; i < 2; ++i) {
        CXField* f = LabeledFieldsView::centredValueField(this);
        f->attachTo(range);
        addField(f);
    }
    ViewGroup* mapping = ViewGroup::horizontal()->edge(false)->canStretchX(false)->canStretchY(false);
    mapping->attachTo(this);
    StringView::new_()->attachTo(mapping);
    EnumCycField* f = choiceButton(this);
    f->attachTo(mapping);
    addField(f);
}

EnumCycField* PToSpec::freqModeField() const { return dynamic_cast<EnumCycField*>(buildviewsSubViewAt(this, modeAt)); }

CXField* PToSpec::startField() const {
    return dynamic_cast<CXField*>(buildviewsSubViewAt(buildviewsSubViewAt(this, rangeAt), 0));
}

CXField* PToSpec::stopField() const {
    return dynamic_cast<CXField*>(buildviewsSubViewAt(buildviewsSubViewAt(this, rangeAt), 1));
}

StringView* PToSpec::mappingLabel() const {
    return dynamic_cast<StringView*>(buildviewsSubViewAt(buildviewsSubViewAt(this, mappingAt), 0));
}

EnumCycField* PToSpec::mappingField() const {
    return dynamic_cast<EnumCycField*>(buildviewsSubViewAt(buildviewsSubViewAt(this, mappingAt), 1));
}

// Tries the name as one of the device's components first and answers the field showing it; when
// there is no such component or field, the base class looks the name up.
View* PToSpec::fieldNamed(const char* text) {
    NPortDevice* m = device();
    if (Container* component = m ? m->componentNamed(text) : nullptr)
        if (View* f = fieldWithModel(component)) return f;
    return super::fieldNamed(text);
}

void PToSpec::refresh() {
    auto* m = dynamic_cast<ToSpec*>(device());
    // Does nothing for another kind of device or before install. The mapping field is the last
    // part added, so finding it means the others are there too.
    if (!m || !mappingField()) return;
    const bool editable = !heldByRun();
    // Start and stop are judged separately: with only the start input tagged, stop can still be
    // edited. During a run neither can.
    const auto unfed = [&](Real* component) { return editable && !m->inputTagged(component->name()); };
    LabeledFieldsView::bind(freqModeField(), m->freqModeChoice(), editable);
    LabeledFieldsView::bind(startField(), m->startComponent(), unfed(m->startComponent()));
    LabeledFieldsView::bind(stopField(), m->stopComponent(), unfed(m->stopComponent()));
    LabeledFieldsView::bind(mappingField(), m->xMappingChoice(), editable);
    // The label is created blank because its text is the name of the device's mapping choice;
    // without a name it stays as it was.
    if (StringView* label = mappingLabel(); label && m->xMappingChoice()->name()) label->str(m->xMappingChoice()->name());
}

void OneChoiceView::install() {
    makeVertical();
    centerJustify();
    edgeTopBottomLeftRight(2, 2, 2, 2);
    if (const char* text = labelText()) StringView::new_()->str(text)->attachTo(this);
    attachField(choiceButton(this));
}

// Searched by type rather than position: the choice stands first when labelText gives null, and
// second when there is a label.
EnumCycField* OneChoiceView::choiceField() const {
    for (int i = 0; subViews() && i < subViews()->size(); ++i)
        if (auto* f = dynamic_cast<EnumCycField*>(subViews()->at(i))) return f;
    return nullptr;
}

StringView* OneChoiceView::choiceLabel() const { return dynamic_cast<StringView*>(buildviewsSubViewAt(this, 0)); }

void OneChoiceView::refresh() {
    if (device()) LabeledFieldsView::bind(choiceField(), choice(), !heldByRun());
}

// Null when the device is absent or of another kind; the two functions below follow the same
// pattern.
Enum* PFromSpec::choice() {
    auto* m = dynamic_cast<FromSpec*>(device());
    return m ? m->freqModeChoice() : nullptr;
}

Enum* PToRecord::choice() {
    auto* m = dynamic_cast<ToRecord*>(device());
    return m ? m->outputType() : nullptr;
}

Enum* PSubRecord::choice() {
    auto* m = dynamic_cast<SubRecord*>(device());
    return m ? m->excludeEnum() : nullptr;
}

}  // namespace qel
