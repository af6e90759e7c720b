// The record editor's pop-ups: a field's attributes from its name button, an array or
// record field's data from its array button.

#include <cstdint>
#include <string>

#include "editor/arybtn.h"
#include "editor/contatrvw.h"
#include "editor/contpu.h"
#include "editor/contview.h"
#include "editor/genfield.h"
#include "editor/recview.h"
#include "kinds/constant.h"
#include "model/nportdev.h"
#include "runtime/collection.h"
#include "runtime/owned.h"
#include "toolkit/button.h"
#include "toolkit/inputevent.h"
#include "values/record.h"

namespace qel {

namespace {

// Pop-ups open at the record view's top-right corner.
PackedPoint besideView(View* v) { return v->screenOrigin() + PackedPoint(v->outsideWidth(), 0); }

void markModified(NPortDevice* owner) {
    if (owner) owner->setModified();
}

}  // namespace

// The label on the button is the key: it is looked up in the record's schema, and a label the
// schema doesn't hold ends the call before a pop-up is built. The editor works on the field's
// value, and only an accepted pop-up with at least one change goes on to alter the record.
RecView* RecView::viewContainerAttr(Button* nameButton) {
    Record* r = record();
    if (!r || !nameButton || !nameButton->label()) return this;
    const std::string oldName = nameButton->label();
    const std::int16_t field = r->schemaFieldNdx(oldName.c_str());
    if (field < 0) return this;
    Container* value = r->getFieldAtOffset(field, indexFieldValue());
    auto* editor = static_cast<ContAtrVw*>(ContAtrVw::new_());
    editor->showName(oldName.c_str());
    if (namesOnly_) editor->showMappings(false);
    // The lock is on for a nested record field as well as for a fixed schema.
    editor->privateModelIsLocked(value, value->isRecord() || schemaFixed_);
    Owned<ContPU> popUp(static_cast<ContPU*>(ContPU::new_()));
    popUp->title("Record Field Attributes");
    popUp->showView(editor);
    popUp->setDefaultExtent();
    popUp->outsideOrigin(besideView(this));
    if (!popUp->edit() || !editor->anyChanges()) return this;
    markModified(owner_);
    Owned<Container> made(editor->newContainer());
    // An editor without a name falls back to the old one, so the conform step below still has a
    // field name to look up.
    const std::string newName = editor->name() ? editor->name() : oldName;
    if (editor->nameValueChanged() && !r->atNameRenameField(oldName.c_str(), newName.c_str()))
        errorNumberWithStrWithStrWithStr(626, "'", newName.c_str(), "'");
    r->changed(Change::cleared);
    // A rename alone skips this step. The field is sought by its new name because the rename has
    // already been done.
    if (editor->typeValueChanged() || editor->numDimsValueChanged() || editor->dimSizesValueChanged() ||
        editor->mapValueChanged() || editor->otherValueChanged())
        r->fieldConformToNamed(made.get(), newName.c_str());
    r->changed(Change::value);
    return this;
}

// The first view whose rectangle holds the event's position wins. In the names-only form every
// view is nil, so nothing opens.
RecView* RecView::viewContainerData() {
    for (int i = 0; i < numFieldViews(); ++i)
        if (View* v = dataViewAt(i); v && v->entireRectContainsPt(currentEvent.position))
            return viewContainerDataOf(i);
    return this;
}

RecView* RecView::viewContainerDataOf(int field) {
    Record* r = record();
    auto* button = dynamic_cast<AryBtn*>(dataViewAt(field));
    if (!r || !button) return this;
    // The element is read once, before the pop-up runs, so the data goes back to the same element
    // it came from.
    const std::int32_t element = indexFieldValue();
    Container* value = r->getFieldAtOffset(static_cast<std::int16_t>(field), element);
    View* shown = nullptr;
    // The value's shape picks the view: a record gets a nested record editor, two or more
    // dimensions a table, and anything else, such as a 10-element list, an indexed field of fixed
    // size.
    if (value->isRecord()) {
        auto* records = static_cast<RecView*>(RecView::new_());
        // No owner is handed to the nested editor; the owner of this one is marked below, once the
        // pop-up is accepted.
        records->isSchemaFixed(true)->dataEditable(dataEditable_);
        records->privateModel(value);
        records->updateContents();
        records->borderWidth(2);
        shown = records;
    } else if (value->numDims() > 1) {
        auto* table = static_cast<ContView*>(ContView::new_());
        table->privateModel(value);
        table->formatter(GenField::copyFormatter(button->formatter()));
        shown = table;
    } else {
        GenField* list = GenField::new_();
        list->enableIndexing();
        list->isSizeFixed(true);
        list->privateModel(value);
        dataEditable_ ? list->enableEditing() : list->disableEditing();
        list->formatter(GenField::copyFormatter(button->formatter()));
        shown = list;
    }
    Owned<ContPU> popUp(static_cast<ContPU*>(ContPU::new_()));
    popUp->title("Record Field Data");
    popUp->showView(shown);
    popUp->setDefaultExtent();
    popUp->outsideOrigin(besideView(this));
    if (value->isRecord())
        popUp->setDefaultExtent();
    else if (value->numDims() > 1)
        popUp->clipToCurrentDisplay();
    else
        popUp->addVScrollBar();
    // A view that isn't editable can still be accepted, but then nothing is written back or
    // marked.
    if (popUp->edit() && dataEditable_) {
        // The cast yields null for a missing owner too, which then falls through to markModified,
        // where null is ignored.
        if (auto* c = dynamic_cast<Constant*>(owner_))
            c->setModifiedIfNotInitialized();
        else
            markModified(owner_);
        // The data is stored before anyone is told, so a listener that reads the record finds the
        // new values.
        r->copyDataBlockFromIntoFieldNdxAtOffset(value, static_cast<std::int16_t>(field), element);
        if (owner_) owner_->changed(Change::value);
        tell(edited);
    }
    return this;
}

}  // namespace qel
