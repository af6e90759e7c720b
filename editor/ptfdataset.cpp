/*
 * Extends the file view with the two settings of a From Data Set, how many records to read and
 * which ones. Control comes down from the model: its announcements make the object's own
 * expression and amount the models of the two fields. Edits therefore land in the object directly,
 * and the callbacks have only to mark it modified. The fields must be bound again whenever their
 * pointers change, once when they are made and once when a copy takes over its own.
 */
#include "editor/ptfdataset.h"

#include "editor/enumfield.h"
#include "editor/subviewcopies.h"
#include "editor/symexprfield.h"
#include "expr/symbolicexpr.h"
#include "kinds/tfdataset.h"
#include "runtime/classrecord.h"
#include "toolkit/stringview.h"
#include "toolkit/viewgroup.h"
#include "values/enum.h"

namespace qel {

QEL_DEFINE_CLASS(PToDataSet, nullptr);
QEL_DEFINE_CLASS(PFromDataSet, nullptr, QEL_METHOD("amountChanged", &PFromDataSet::amountChanged),
                 QEL_METHOD("searchChanged", &PFromDataSet::searchChanged));

Object* PFromDataSet::initialize() {
    super::initialize();
    ViewGroup* row = ViewGroup::horizontal();
    row->edge(false)->canStretchY(false);
    row->stretchViewsToFill(false)->spaceViewsEqually(false)->leftJustify();
    row->attachTo(this);
    StringView* amountLabel = StringView::new_();
    amountLabel->str("Get records:");
    amountLabel->attachTo(row);
    amount_ = EnumField::new_();
    amount_->addEnumStrValue("One Record", FromDataSet::One);
    amount_->addEnumStrValue("All Records", FromDataSet::All);
    amount_->attachTo(row);
    StringView* searchLabel = StringView::new_();
    searchLabel->str("Search Specifier: (eg: Rec.A<10)");
    searchLabel->attachTo(this);
    search_ = SymExprField::new_();
    search_->fieldWidth(25);
    search_->attachTo(this);
    bindFields();
    createFieldList();
    return this;
}

void PFromDataSet::adoptCopies(const SubViewCopies& copies) {
    super::adoptCopies(copies);
    amount_ = copies.of(amount_);
    search_ = copies.of(search_);
    bindFields();
}

void PFromDataSet::bindFields() {
    amount_->dependentMessage(this, Selector("amountChanged"));
    search_->dependentMessage(this, Selector("searchChanged"));
}

FromDataSet* PFromDataSet::dataSet() const { return dynamic_cast<FromDataSet*>(model()); }

// The choice went into the object's own amount.
PFromDataSet* PFromDataSet::amountChanged() {
    if (dataSet()) setModified();
    return this;
}

PFromDataSet* PFromDataSet::searchChanged() {
    if (dataSet()) setModified();
    return this;
}

// Works the state out afresh from the inputs instead of tracking connections, so it can run on
// every announcement. A view without a data set leaves the field open.
PFromDataSet* PFromDataSet::setFormulaEditStatus() {
    FromDataSet* d = dataSet();
    if (d && d->controlInputNamed("Formula"))
        search_->disableEditing();
    else
        search_->enableEditing();
    return this;
}

void PFromDataSet::updateBecauseChangedAt(Object* sender, Change change, int index) {
    // amount_ is null until initialize() has made the field, and an announcement before that skips
    // the block.
    if (sender && sender == model() && amount_) {
        if (FromDataSet* d = dataSet()) {
            if (change == Change::newModel) search_->model(d->expression());
            // Compared on every change, not just newModel, so a replaced amount object is picked
            // up while an unchanged one is not set again.
            if (amount_->model() != d->amountToRead()) amount_->model(d->amountToRead());
            setFormulaEditStatus();
        }
    }
    super::updateBecauseChangedAt(sender, change, index);
}

}  // namespace qel
