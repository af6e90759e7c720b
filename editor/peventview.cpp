/*
 * Builds a form of two columns and gives derived views the tools to fill it. install must run
 * before addRow, which finds the columns by their position in the view tree. Fields made by
 * newChoiceField and newCycleField send their message back to this view, and showList binds such a
 * field to an object's list.
 */
#include "editor/peventview.h"

#include "editor/enumcycfield.h"
#include "editor/enumfield.h"
#include "instio/ioconfigdialogs.h"
#include "model/nportdev.h"
#include "runtime/change.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/escapeframe.h"
#include "runtime/selector.h"
#include "toolkit/stringview.h"
#include "toolkit/viewgroup.h"
#include "values/enum.h"

namespace qel {

QEL_DEFINE_CLASS(PEventView, nullptr);

namespace {

// Column k of the table: 0 holds the labels, 1 the fields. Gives nil while the table or the column
// does not exist.
ViewGroup* peventviewColumn(const View* v, int k) {
    const View* table = v && v->subViews() && v->subViews()->size() > 0 ? static_cast<View*>(v->subViews()->at(0)) : nullptr;
    return table && table->subViews() && table->subViews()->size() > k ? static_cast<ViewGroup*>(table->subViews()->at(k))
                                                                       : nullptr;
}

}  // namespace

void PEventView::install() {
    makeHorizontal();
    edgeTopBottomLeftRight(1, 1, 1, 1);
    ViewGroup* table = ViewGroup::horizontal()->edge(false);
    ViewGroup* labels = ViewGroup::vertical()->edge(false)->canStretchX(false)->leftJustify();
    ViewGroup* fields = ViewGroup::vertical()->edge(false);
    // The order of attaching fixes the column numbers that addRow uses.
    labels->attachTo(table);
    fields->attachTo(table);
    table->attachTo(this);
    lastTarget_.clear();
    // -1 marks that no event or action has been shown yet.
    lastEvent_ = lastSense_ = -1;
}

// Label and field each go to the end of their own column, so they share a row only as long as both
// columns are filled together here. The field also joins the view's field list, which the first
// row creates.
void PEventView::addRow(const char* label, View* field) {
    StringView* text = StringView::new_();
    text->str(label);
    text->attachTo(peventviewColumn(this, 0));
    field->attachTo(peventviewColumn(this, 1));
    if (!fields()) createFieldList();
    addField(field);
}

EnumField* PEventView::newChoiceField(const char* name, const char* message) {
    EnumField* f = EnumField::new_();
    f->name(name);
    f->centerJustify();
    f->dependentMessage(this, Selector(message));
    return f;
}

EnumCycField* PEventView::newCycleField(const char* name, const char* message) {
    EnumCycField* f = EnumCycField::new_();
    f->name(name);
    f->dependentMessage(this, Selector(message));
    return f;
}

void PEventView::showList(EnumField* field, Enum* list) {
    if (field->model() != list) field->model(list);
    // A nil list, or one with a single entry, leaves nothing to choose and locks the field.
    if (list && list->numEnumPairs() > 1)
        field->enableEditing();
    else
        field->disableEditing();
    field->repaint();
}

int PEventView::pickFirst(const FirstChoice& first) const { return pickFirstChoice(device(), first); }

// The first time a view is given an object never configured, the user chooses.
void PEventView::updateBecauseChangedAt(Object* sender, Change change, int index) {
    // Asks before the base handles the change, so that its update comes after the choice. Nothing
    // is asked when the dialogs cannot be shown.
    if (sender && sender == model() && change == Change::newModel && needsFirstChoice() && ioConfigCanAsk())
        chooseFirst();
    super::updateBecauseChangedAt(sender, change, index);
}

}  // namespace qel
