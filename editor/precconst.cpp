/*
 * Shows a record constant's container in an embedded record editor and turns the object menu's
 * commands into edits of that container. The commands change the container directly and announce
 * it through the model; updateBecauseChangedAt() answers such notices by binding the editor again
 * and rebuilding or redrawing it. Edits that take something away or alter the fields send cleared
 * first, so that the editor drops its views while what they show still exists, and configuration
 * once the container is whole again. Notices from the editor itself come the other way, through
 * updateFromRecord(). Number formats live in the editor's field views, so saving and loading go
 * through those views.
 */
#include "editor/precconst.h"

#include <cstring>
#include <string>

#include "editor/contatrvw.h"
#include "editor/contpu.h"
#include "editor/genfield.h"
#include "editor/listbox.h"
#include "editor/listdlg.h"
#include "editor/recview.h"
#include "kinds/recconst.h"
#include "runtime/classrecord.h"
#include "runtime/nvlist.h"
#include "runtime/owned.h"
#include "runtime/stream.h"
#include "toolkit/menuview.h"
#include "values/formatter.h"
#include "values/record.h"

namespace qel {

// The menu and the editor's notice reach these methods by the names given here. A method named in
// recordMenu or in a Selector must be registered under exactly that text, with a colon when it
// takes an argument.
QEL_DEFINE_CLASS(PRecConst, nullptr, QEL_METHOD("updateFromRecord:", &PRecConst::updateFromRecord),
                 QEL_METHOD("isSizeChangeableBigger", &PRecConst::isSizeChangeableBigger),
                 QEL_METHOD("isSizeChangeableSmaller", &PRecConst::isSizeChangeableSmaller),
                 QEL_METHOD("addRecord", &PRecConst::addRecord), QEL_METHOD("insertRecord", &PRecConst::insertRecord),
                 QEL_METHOD("deleteRecord", &PRecConst::deleteRecord),
                 QEL_METHOD("isSchemaChangeable", &PRecConst::isSchemaChangeable),
                 QEL_METHOD("isFieldDeleteable", &PRecConst::isFieldDeleteable),
                 QEL_METHOD("addField", &PRecConst::addField), QEL_METHOD("insertField", &PRecConst::insertField),
                 QEL_METHOD("deleteField", &PRecConst::deleteField));

namespace {

// In each entry the name after visibleWhen is the test that shows it, and the last word is the
// method it calls. The & marks the access letter, which is why Insert Field uses n: Insert Record
// already has I.
const char* const recordMenu = R"menu(
("&Add Record" [visibleWhen isSizeChangeableBigger] [desc "Adds a record at the end of the record array"] addRecord)
("&Insert Record" [visibleWhen isSizeChangeableBigger] [desc "Inserts a record at the position in the record array that you are currently viewing"] insertRecord)
("Delete &Record" [visibleWhen isSizeChangeableSmaller] [desc "Deletes the record that you are currently viewing from the array"] deleteRecord)
[separator]
("Add &Field..." [visibleWhen isSchemaChangeable] [desc "Adds a new field to the record at the end of the field list"] addField)
("I&nsert Field..." [visibleWhen isSchemaChangeable] [desc "Inserts a new field to the record at a specified position"] insertField)
("&Delete Field..." [visibleWhen isFieldDeleteable] [desc "Allows you to delete record fields"] deleteField)
)menu";

}  // namespace

Object* PRecConst::initialize() {
    super::initialize();
    edgeTopBottomLeftRight(0, 0, 0, 0);
    recordView_ = static_cast<RecView*>(RecView::new_());
    // The editor has no border of its own, so defaultExtent() needs to add only this view's
    // border.
    recordView_->borderWidth(0);
    recordView_->attachTo(this);
    recordView_->backgroundColorIndex(backgroundColorIndex());
    recordView_->foregroundColorIndex(foregroundColorIndex());
    recordView_->font(font());
    return this;
}

// Sub-views are not copied with a view: the copy gets a copy of the editor.
Object* PRecConst::copy() const {
    auto* twin = static_cast<PRecConst*>(super::copy());
    twin->recordView_ = static_cast<RecView*>(recordView_->copy());
    twin->recordView_->attachTo(twin);
    // The copied editor reports to the twin, so that editing in the copy rebuilds the copy's field
    // list and not the original's.
    twin->recordView_->dependentMessage(twin, Selector("updateFromRecord:"));
    twin->createFieldList();
    return twin;
}

Object* PRecConst::free() {
    // The editor is reached through this view, so its views are dropped before the inherited free.
    recordView_->dropViews();
    return super::free();
}

// Null when the device is not a record constant; the callers test for that, or first pass a test
// that already has.
RecConst* PRecConst::recConst() const { return dynamic_cast<RecConst*>(device()); }

// Kept in the model, not in the view, so the call has no effect while there is no record constant.
PRecConst* PRecConst::isSizeFixed(bool flag) {
    if (RecConst* m = recConst()) m->isSizeFixed(flag);
    return this;
}

PRecConst* PRecConst::isSchemaFixed(bool flag) {
    if (RecConst* m = recConst()) m->isSchemaFixed(flag ? 1 : 0);
    return this;
}

// ---- The object menu

bool PRecConst::isSizeChangeable() const {
    // True only with a model present, which lets the tests built on this one use recConst()
    // without checking it again.
    RecConst* m = recConst();
    return m && !m->isSizeFixed() && !m->isImported() && !m->isRunning();
}

bool PRecConst::isSizeChangeableBigger() const {
    // Records can be added only to an array; a single record has no size to change.
    return isSizeChangeable() && recConst()->dataContainer() && recConst()->dataContainer()->isArray();
}

bool PRecConst::isSizeChangeableSmaller() const {
    // The last record cannot be deleted: an array of two can lose one, an array of one cannot.
    return isSizeChangeableBigger() && recConst()->dataContainer()->curNumElements() > 1;
}

bool PRecConst::isSchemaChangeable() const {
    RecConst* m = recConst();
    return m && !m->isSchemaFixed() && !m->isImported() && !m->isRunning();
}

bool PRecConst::isFieldDeleteable() const {
    // The cast gives null when the container is not a record, which hides the entry. A record with
    // a single field hides it too, so at least one field remains.
    auto* r = isSchemaChangeable() ? dynamic_cast<Record*>(recConst()->dataContainer()) : nullptr;
    return r && r->numFields() > 1;
}

MenuView* PRecConst::defaultMenu() {
    return MenuView::newOn(this, recordMenu);
}

// The records after n move up by one, which leaves record n twice in a row; the view
// shows the second.
void PRecConst::duplicateRecordAt(bool atShown) {
    RecConst* m = recConst();
    Container* value = m ? m->dataContainer() : nullptr;
    if (!value) return;
    const std::int32_t count = value->curNumElements();
    const std::int32_t n = atShown ? recordView_->indexFieldValue() : count - 1;
    // The array grows first, because the loop below writes at offset count, which did not exist
    // until now.
    value->curNumElements(count + 1);
    // Runs from the end downwards so that no record is overwritten before it has been moved. With
    // A B C and n = 1, offset 3 takes C and offset 2 takes B, giving A B B C. For Add Record n is
    // 2, so only offset 3 is written, giving A B C C.
    for (std::int32_t k = count; k > n; --k) value->scalarValueAtOffset(value->scalarValueAtOffset(k - 1), k);
    recordView_->indexFieldValue(n + 1);
    m->changed(Change::configuration);
}

PRecConst* PRecConst::addRecord() {
    duplicateRecordAt(false);
    return this;
}

PRecConst* PRecConst::insertRecord() {
    duplicateRecordAt(true);
    return this;
}

PRecConst* PRecConst::deleteRecord() {
    RecConst* m = recConst();
    Container* value = m ? m->dataContainer() : nullptr;
    if (!value) return this;
    const std::int32_t shown = recordView_->indexFieldValue();
    // Sent before the removal, so that the editor lets go of its views while the record they show
    // is still there.
    m->changed(Change::cleared);
    value->removeValueAt(shown);
    // Steps back to the record before the deleted one: deleting record 2 shows record 1, and
    // deleting record 0 stays at 0.
    recordView_->indexFieldValue(shown > 0 ? shown - 1 : 0);
    m->changed(Change::configuration);
    return this;
}

PRecConst* PRecConst::updateFromRecord(int code) {
    RecConst* m = recConst();
    // Both codes rebuild the field list, but only an edit marks the model as modified; a mere
    // rebuild leaves that state alone. Other codes do nothing.
    if (code == RecView::rebuilt || code == RecView::edited) createFieldList();
    if (m && code == RecView::edited) m->setModifiedIfNotInitialized();
    return this;
}

// ---- The model's notices

void PRecConst::bindEditor() {
    // Can be called repeatedly: each call hands the editor the model's present container, the
    // notice to send and the schema setting. Without a record constant the editor keeps what it
    // has.
    RecConst* m = recConst();
    if (!m) return;
    recordView_->model(m->dataContainer());
    recordView_->recConstNport(m);
    recordView_->dependentMessage(this, Selector("updateFromRecord:"));
    recordView_->isSchemaFixed(m->isSchemaFixed());
}

PackedPoint PRecConst::defaultExtent() {
    const PackedPoint inner = recordView_->defaultExtent();
    // The border counts on both sides: an editor of 200 by 100 with a border of 2 asks for 204 by
    // 104.
    return {inner.x() + 2 * borderWidth(), inner.y() + 2 * borderWidth()};
}

void PRecConst::updateBecauseChangedAt(Object* sender, Change change, int index) {
    // Only notices from this view's own model touch the editor; the inherited handling at the end
    // runs for the others too.
    if (sender && sender == model()) {
        RecConst* m = recConst();
        switch (change) {
        case Change::any:
        case Change::value:
        case Change::newModel:
            // The container is bound before the redraw, since a new value or model may have
            // brought a different one.
            bindEditor();
            outsideExtent(outsideExtent());
            recordView_->updateAndDisplay();
            break;
        case Change::cleared:
            recordView_->dropViews();
            break;
        case Change::configuration:
            // The editor must hold the new container before its contents and the field list are
            // rebuilt from it, and the new default extent is known only after that.
            bindEditor();
            recordView_->updateContents();
            createFieldList();
            // Through the frame, which grows or shrinks around the rows.
            if (superView()) resize(defaultExtent());
            break;
        default:
            if (static_cast<int>(change) == 41 && m) recordView_->isSchemaFixed(m->isSchemaFixed());
            break;
        }
    }
    super::updateBecauseChangedAt(sender, change, index);
}

// ---- Saved form: the fields' number formats, by field name

void PRecConst::saveToLevel(Stream* writer, int level) {
    super::saveToLevel(writer, level);
    const auto n = static_cast<std::int16_t>(level);
    writer->atPutName(n, "formatters")->newLine();
    // The formatters are gathered from the editor's views into a list, one entry per name, and
    // handed back once they are written.
    Owned<NVList> formats(recordView_->saveFormatters());
    for (int i = 0; i < formats->size(); ++i) {
        writer->atPutName(static_cast<std::int16_t>(n + 1), "formatter")->putStr(formats->nameAt(i))->newLine();
        // Each nested block goes one level deeper: with level 1, formatters is written at 1,
        // formatter at 2 and the format itself at 3.
        static_cast<Formatter*>(formats->valueAt(i))->saveToLevel(writer, level + 2);
        writer->closeBlock();
    }
    // Restoring needs the list's contents, so they are freed only afterwards; the list itself goes
    // with its Owned.
    recordView_->restoreFormatters(formats.get());
    formats->freeContents();
    writer->closeBlock();
}

void PRecConst::getFrom(const char* keyword, Stream* reader) {
    if (std::strcmp(keyword, "formatters") == 0)
        getFormattersFrom(reader);
    else
        super::getFrom(keyword, reader);
}

void PRecConst::getFormattersFrom(Stream* reader) {
    // Field names are looked up in the record the editor holds now, so formats can be matched only
    // once the editor has a record.
    Record* r = dynamic_cast<Record*>(recordView_->model());
    while (const char* keyword = reader->nextKey()) {
        if (std::strcmp(keyword, "formatter") != 0) {
            cautionWithIntWithStr("line %ld, expected formatter, got '%s'", reader->keyLineNumber(), keyword);
        } else {
            const char* name = reader->nextString(1);
            // Becomes -1 for an unknown name, for a missing name and when there is no record; all
            // three end in the caution below.
            const std::int16_t field = r && name ? r->schemaFieldNdx(name) : -1;
            // A known field whose view is not a GenField has no number format to set, so its entry
            // is passed over without a caution.
            auto* view = field >= 0 ? dynamic_cast<GenField*>(recordView_->dataViewAt(field)) : nullptr;
            if (field < 0)
                cautionWithIntWithStr("line %ld, unknown record field, got '%s'", reader->keyLineNumber(),
                                      name ? name : "");
            else if (view) {
                Formatter* f = Formatter::new_();
                f->getFrom(reader);
                view->formatter(f);
            }
        }
        // Reached for used and unused entries alike, so an unknown keyword or field costs only its
        // own block and reading goes on with the next.
        reader->findClosure();
    }
}


// ---- The record's fields

Container* PRecConst::newFieldConfig() {
    auto* r = dynamic_cast<Record*>(recordView_->model());
    auto* editor = static_cast<ContAtrVw*>(ContAtrVw::new_());
    // Proposes the record's next free name, or A without a record; the line below starts the field
    // as an unlocked Real.
    editor->showName(r ? r->nextFieldName() : "A");
    editor->privateModelIsLocked(Container::ofType(EVAL_REAL), false);
    Owned<ContPU> popUp(static_cast<ContPU*>(ContPU::new_()));
    popUp->title("New Field Configuration");
    popUp->showView(editor);
    popUp->setDefaultExtent();
    popUp->outsideOrigin(screenOrigin() + PackedPoint(outsideWidth(), 0));
    // The new container is made before the pop-up that holds the editor is released on return.
    return popUp->edit() ? editor->newContainer() : nullptr;
}

void PRecConst::putFieldAt(Container* field, std::int16_t index) {
    // Takes over field and frees it on return, also when there is no record to put it in.
    Owned<Container> configured(field);
    RecConst* m = recConst();
    auto* r = m ? dynamic_cast<Record*>(m->dataContainer()) : nullptr;
    if (!r) return;
    m->changed(Change::cleared);
    // Field index and those after it move up by one: with fields A and B, index 0 puts the new
    // field before A and index 2 puts it after B.
    r->addFieldNamedAtFieldNdx(configured.get(), configured->name(), index);
    m->changed(Change::configuration);
}

PRecConst* PRecConst::addField() {
    auto* r = dynamic_cast<Record*>(recordView_->model());
    if (!r) return this;
    if (Container* field = newFieldConfig()) putFieldAt(field, r->numFields());
    return this;
}

PRecConst* PRecConst::insertField() {
    auto* r = dynamic_cast<Record*>(recordView_->model());
    if (!r) return this;
    // Owned until it is passed on, so cancelling the second dialog frees the field already
    // configured.
    Owned<Container> field(newFieldConfig());
    if (!field) return this;
    // With a single field there is nothing to choose, so the new field goes before it without
    // asking.
    std::int16_t before = 0;
    if (r->numFields() > 1) {
        Owned<ListDlg> list(static_cast<ListDlg*>(ListDlg::new_()));
        list->title("Insert New Field Before...");
        for (std::int16_t i = 0; i < r->numFields(); ++i) list->addStr(r->fieldNameAt(i));
        list->setDefaultExtent();
        list->str(r->fieldNameAt(0));
        list->outsideOrigin(screenOrigin() + PackedPoint(outsideWidth(), 0));
        if (!list->edit() || !list->str()) return this;
        before = r->schemaFieldNdx(list->str());
    }
    // release() gives up ownership here because putFieldAt() frees the field itself.
    putFieldAt(field.release(), before);
    return this;
}

PRecConst* PRecConst::deleteField() {
    RecConst* m = recConst();
    auto* r = dynamic_cast<Record*>(recordView_->model());
    if (!m || !r) return this;
    Owned<ListBox> box(static_cast<ListBox*>(ListBox::new_()));
    box->label("Delete which field?");
    for (std::int16_t i = 0; i < r->numFields(); ++i) box->addStr(r->fieldNameAt(i));
    box->str(r->fieldNameAt(0));
    box->setDefaultExtent();
    const PackedPoint at = screenOrigin();
    box->outsideOrigin({at.x() + outsideWidth() / 2, at.y() + outsideHeight()});
    if (!box->edit()) return this;
    // The choice is checked against the record before any notice goes out, so the views are still
    // in place when a wrong name is reported.
    const std::string chosen = box->str() ? box->str() : "";
    if (chosen.empty() || r->schemaFieldNdx(chosen.c_str()) < 0)
        errorNumberWithStr(312, "valid field name");
    // The views are dropped before the field they show is deleted, then rebuilt from the remaining
    // fields.
    m->changed(Change::cleared);
    r->deleteField(chosen.c_str());
    m->changed(Change::configuration);
    return this;
}

}  // namespace qel
