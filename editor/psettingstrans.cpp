/*
 * Lays out a column of labels beside a column of fields, with an optional transaction list below,
 * and keeps the fields on the model's own values. Derived views fill the columns with addSetting
 * during initialize; notices from the model then reach updateBecauseChangedAt, which calls their
 * showSettings. The list's commands, menu and printing are forwarded to the inner PIOPath. The
 * data format card is added, applied or dropped along with the Properties dialog.
 */
#include "editor/psettingstrans.h"

#include <string>

#include "editor/genfield.h"
#include "editor/piopath.h"
#include "editor/propdlg.h"
#include "editor/subviewcopies.h"
#include "kinds/miostream.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/owned.h"
#include "textio/iostream.h"
#include "toolkit/stringview.h"
#include "toolkit/viewgroup.h"
#include "values/container.h"

namespace qel {

QEL_DEFINE_CLASS(PSettingsTrans, nullptr, QEL_METHOD("setModified", &PSettingsTrans::setModified));

// Derived classes run this first, because addSetting attaches to the columns made here. Both
// columns space their rows equally, so a label stands beside its field only while the columns hold
// the same number of rows.
Object* PSettingsTrans::initialize() {
    super::initialize();
    makeVertical();
    edge(false);
    stretchViewsToFill(true);
    spaceViewsEqually(false);
    row_ = ViewGroup::horizontal();
    row_->edge(false)->canStretchY(false);
    row_->stretchViewsToFill(false)->spaceViewsEqually(false)->leftJustify();
    row_->attachTo(this);
    labels_ = ViewGroup::vertical();
    labels_->edge(false)->canStretchX(false);
    labels_->spaceViewsEqually(true)->leftJustify();
    labels_->attachTo(row_);
    fields_ = ViewGroup::vertical();
    fields_->edge(false);
    fields_->spaceViewsEqually(true)->leftJustify();
    fields_->attachTo(row_);
    return this;
}

Object* PSettingsTrans::copy() const {
    return withSubViewCopies(this, Owned<PSettingsTrans>(static_cast<PSettingsTrans*>(super::copy())));
}

// Each member still names the original's sub-view on entry and is exchanged for the copy's own. An
// override calls this and then does the same for its own members. transactionView_ is nil in a
// view without a list.
void PSettingsTrans::adoptCopies(const SubViewCopies& copies) {
    row_ = copies.of(row_);
    labels_ = copies.of(labels_);
    fields_ = copies.of(fields_);
    transactionView_ = copies.of(transactionView_);
}

StringView* PSettingsTrans::addSetting(const char* label, View* field) {
    StringView* text = StringView::new_();
    text->str(label);
    addSetting(text, field);
    return text;
}

void PSettingsTrans::addSetting(View* left, View* cell, bool cellIsField) {
    left->attachTo(labels_);
    cell->attachTo(fields_);
    // With cellIsField false the cell is only a group, and the caller must call addField for each
    // field inside it, as PShellEsc does for the shell and the wait.
    if (cellIsField) addField(cell);
}

// The strings belong to the label views, not to the vector.
std::vector<const char*> PSettingsTrans::labels() const {
    std::vector<const char*> shown;
    for (int i = 0; labels_->subViews() && i < labels_->subViews()->size(); ++i) {
        auto* v = static_cast<View*>(labels_->subViews()->at(i));
        shown.push_back(v->str());
    }
    return shown;
}

PIOPath* PSettingsTrans::addTransactionList() {
    transactionView_ = PIOPath::new_();
    transactionView_->attachTo(this);
    // A view that has no model yet gets it to the list later, through the newModel notice.
    if (model()) transactionView_->model(model());
    return transactionView_;
}

PIOPath* PSettingsTrans::addTrans() { return transactionView_ ? transactionView_->addTrans() : nullptr; }
PIOPath* PSettingsTrans::insertTrans() { return transactionView_ ? transactionView_->insertTrans() : nullptr; }

MenuView* PSettingsTrans::defaultMenu() { return transactionView_ ? transactionView_->defaultMenu() : nullptr; }

PTabVG* PSettingsTrans::printObjSpecificStuffUsing(PrintLayout* layout) {
    if (transactionView_) transactionView_->printObjSpecificStuffUsing(layout);
    return this;
}

// Needs both a list and an MIOStream model; PPCEsc, which adds no list, therefore gets nil.
IOBuffer* PSettingsTrans::formatPath() const {
    auto* stream = dynamic_cast<MIOStream*>(model());
    return transactionView_ && stream ? stream->ioPathForWrite() : nullptr;
}

PTabVG* PSettingsTrans::addPropertiesTo(PropDlg* dialog) {
    // Read before the base adds its pages, since that call may change the answer.
    const bool claimed = dialog->kindPagesClaimed();
    super::addPropertiesTo(dialog);
    formatCard_.addTo(dialog, claimed, formatPath(), formatShowsEOL());
    return this;
}

PTabVG* PSettingsTrans::setPropertiesFrom(PropDlg* dialog) {
    // formatApplied runs once the card has written the path's settings, and the object is marked
    // modified only when apply reports true.
    if (formatCard_.apply()) {
        formatApplied();
        setModified();
    }
    return super::setPropertiesFrom(dialog);
}

PTabVG* PSettingsTrans::cancelledPropertiesFrom(PropDlg* dialog) {
    formatCard_.drop();
    return super::cancelledPropertiesFrom(dialog);
}

void PSettingsTrans::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (sender && sender == model()) {
        switch (change) {
        case Change::newModel:
            if (transactionView_) transactionView_->model(model());
            showSettings();
            break;
        // A control input that comes or goes can change which fields may be edited, so the
        // settings are shown again just as for a changed value.
        case Change::inputAdded:
        case Change::inputDeleted:
        case Change::value: showSettings(); break;
        default: break;
        }
    }
    super::updateBecauseChangedAt(sender, change, index);
}

GenField* PSettingsTrans::newSettingField(Container* value) {
    GenField* f = GenField::new_();
    f->privateModel(value);
    f->centerJustify();
    return f;
}

void PSettingsTrans::showValue(View* field, Container* value) {
    // Compares the containers themselves, not their contents, so the repeated calls from
    // showSettings leave a field alone once it is on the object's value.
    if (field->model() != value) field->model(value);
}

std::string PSettingsTrans::textOf(GenField* field) {
    const char* text = field->container() ? field->container()->str() : nullptr;
    return text ? text : "";
}

void PSettingsTrans::editable(View* field, bool on) {
    // canTakeFocus stands for the editable state here; asking for the state the field already has
    // does nothing.
    if (field->canTakeFocus() == on) return;
    on ? field->enableEditing() : field->disableEditing();
}

}  // namespace qel
