/*
 * Shows one element of a Record as a table of field names and values, with an index field and
 * navigation buttons when the record is an array. build() makes the fixed frame once;
 * updateContentsWith() then detaches the rows and fills them again from two pools of views, whose
 * position i belongs to field i. Moving to another element sets the index and rebuilds. An edited
 * value comes back through newScalarValue(), which writes it into the record at the shown index,
 * marks the owner as modified and tells the dependent.
 */
#include "editor/recview.h"

#include <algorithm>
#include <cstdio>

#include "editor/arybtn.h"
#include "editor/cxfield.h"
#include "editor/enumfield.h"
#include "kinds/constant.h"
#include "model/nportdev.h"
#include "runtime/block.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/nvlist.h"
#include "runtime/owned.h"
#include "toolkit/button.h"
#include "toolkit/stringview.h"
#include "values/formatter.h"
#include "values/longint.h"
#include "values/record.h"

namespace qel {

// The buttons and fields send these messages by name, so the strings here must match those in
// navActions and in the Selector() calls below.
QEL_DEFINE_CLASS(RecView, nullptr, QEL_METHOD("firstRecord", &RecView::firstRecord),
                 QEL_METHOD("prevRecord", &RecView::prevRecord), QEL_METHOD("nextRecord", &RecView::nextRecord),
                 QEL_METHOD("lastRecord", &RecView::lastRecord),
                 QEL_METHOD("indexFieldHit:with:", &RecView::indexFieldHit),
                 QEL_METHOD("newScalarValue:with:", &RecView::newScalarValue),
                 QEL_METHOD("viewContainerAttr:", &RecView::viewContainerAttr),
                 QEL_METHOD("viewContainerData", &RecView::viewContainerData));

namespace {

// What a field's value is shown in; a view of another kind is replaced.
enum class FieldKind { container, enumeration, text, number };

// Records and arrays are tested first, so an array of strings counts as a container. What fits no
// test is shown as a number.
FieldKind kindOf(const Container* value) {
    if (value->isRecord() || value->isArray()) return FieldKind::container;
    if (value->isEnum()) return FieldKind::enumeration;
    if (value->isCString()) return FieldKind::text;
    return FieldKind::number;
}

// Compares the exact class: a view of a derived class does not match and is replaced, and a
// missing view counts as no match.
bool viewIsOf(View* view, FieldKind kind) {
    if (!view) return false;
    switch (kind) {
    case FieldKind::container:
        return view->class_() == AryBtn::classRecord();
    case FieldKind::enumeration:
        return view->class_() == EnumField::classRecord();
    case FieldKind::text:
        return view->class_() == GenField::classRecord();
    case FieldKind::number:
        return view->class_() == CXField::classRecord();
    }
    return false;
}

ViewGroup* group(bool horizontal) {
    ViewGroup* g = horizontal ? ViewGroup::horizontal() : ViewGroup::vertical();
    return g->edge(false);
}

// Both lists share one order, the two backward steps first; showNavigationRow() relies on it when
// it enables the buttons.
const char* const navLabels[4] = {"First", "Prev", "Next", "Last"};
const char* const navActions[4] = {"firstRecord", "prevRecord", "nextRecord", "lastRecord"};

}  // namespace

Object* RecView::initialize() {
    super::initialize();
    makeFlat();
    makeVertical();
    edge(true);
    build();
    return this;
}

// Nothing is attached to the RecView itself yet; updateContentsWith() does that. The index and
// navigation rows are made later, when an array first needs them.
void RecView::build() {
    nameButtons_ = Collection::new_();
    dataViews_ = Collection::new_();
    nameHeader_ = StringView::new_()->str("Field name")->centerJustify();
    valueHeader_ = StringView::new_()->str("Value")->centerJustify();
    nameColumn_ = group(false)->viewsSameSize(true);
    valueColumn_ = group(false)->viewsSameSize(true);
    tableRow_ = ViewGroup::horizontal()->edge(true);
    nameColumn_->attachTo(tableRow_);
    valueColumn_->attachTo(tableRow_);
    headerRow_ = group(true)->canStretchY(false);
    nameHeader_->attachTo(headerRow_);
    valueHeader_->attachTo(headerRow_);
    body_ = group(false)->stretchViewsToFill(false)->spaceViewsEqually(false);
    body_->makeStatusField();
    body_->enableVScrollbar();
    tableRow_->attachTo(body_);
    tableGroup_ = group(false);
    // The headings sit beside the scrolling body, not in it, so they stay in view while the rows
    // scroll.
    headerRow_->attachTo(tableGroup_);
    body_->attachTo(tableGroup_);
}

// The options go first because the rebuild below reads them. An owned model is copied, any other
// is shared. The twin gets no dependent and starts at element 0.
Object* RecView::copy() const {
    auto* twin = static_cast<RecView*>(RecView::new_());
    twin->dataEditable_ = dataEditable_;
    twin->schemaFixed_ = schemaFixed_;
    twin->namesOnly_ = namesOnly_;
    twin->owner_ = owner_;
    if (Object* m = model()) {
        if (ownsModel())
            twin->privateModel(m->copy());
        else
            twin->model(m);
    }
    auto* self = const_cast<RecView*>(this);
    Owned<NVList> formats(self->saveFormatters());
    Owned<NVList> copies(static_cast<NVList*>(NVList::new_()));
    for (int i = 0; i < formats->size(); ++i)
        copies->addNameValue(formats->nameAt(i), GenField::copyFormatter(static_cast<Formatter*>(formats->valueAt(i))));
    // The formats taken from this view go back to it; the twin works with copies, so the two views
    // do not share a format.
    self->restoreFormatters(formats.get());
    twin->updateContentsWith(copies.get());
    copies->freeContents();
    twin->extent(extent());
    return twin;
}

Object* RecView::free() {
    // The rows and views not attached now are freed here, the attached ones with them.
    removeAllSubViews();
    // With the columns emptied first, the loop frees each pooled view once and tableGroup_ does
    // not free it again.
    nameColumn_->removeAllSubViews();
    valueColumn_->removeAllSubViews();
    for (Collection* views : {nameButtons_, dataViews_}) {
        for (int i = 0; i < views->size(); ++i)
            if (Object* v = views->at(i)) v->free();
        views->free();
    }
    // In names-only mode this heading is detached and would be missed; otherwise it goes with
    // tableGroup_.
    if (!valueHeader_->superView()) valueHeader_->free();
    tableGroup_->free();
    if (indexRow_) indexRow_->free();
    if (navigationRow_) navigationRow_->free();
    return super::free();
}

// ---- Options

RecView* RecView::dataEditable(bool flag) {
    // Like the other options, this only sets a flag; the views follow at the next rebuild.
    dataEditable_ = flag;
    return this;
}

RecView* RecView::isSchemaFixed(bool flag) {
    schemaFixed_ = flag;
    return this;
}

RecView* RecView::forDeclVar(bool flag) {
    namesOnly_ = flag;
    return this;
}

RecView* RecView::recConstNport(NPortDevice* owner) {
    owner_ = owner;
    return this;
}

RecView* RecView::dependentMessage(Object* dependent, Selector message) {
    dependent_ = dependent;
    dependentMessage_ = message;
    return this;
}

void RecView::tell(int code) {
    if (dependent_ && dependentMessage_.value) dependent_->performWith(dependentMessage_, Word(code));
}

// ---- Parts

Record* RecView::record() const {
    Object* m = model();
    // A model that is not a Record counts as none, and the table then has no rows.
    return m && m->isKindOf(Record::classRecord()) ? static_cast<Record*>(m) : nullptr;
}

// A record without elements still counts as one, so index 0 stays valid and its fields are shown.
// Without a record the count is 0.
std::int32_t RecView::elementCount() const {
    Record* r = record();
    return r ? std::max(r->curNumElements(), 1) : 0;
}

// Counts the attached rows, not the pool, which keeps its spare buttons after a change to a record
// with fewer fields.
int RecView::numFieldViews() const { return nameColumn_->subViews() ? nameColumn_->subViews()->size() : 0; }

Button* RecView::nameButtonAt(int i) const {
    return i >= 0 && i < numFieldViews() ? static_cast<Button*>(nameButtons_->at(i)) : nullptr;
}

View* RecView::dataViewAt(int i) const {
    // No data views are shown in names-only mode, though the pool may still hold some from before,
    // hence the test.
    if (namesOnly_ || i < 0 || i >= numFieldViews() || i >= dataViews_->size()) return nullptr;
    return static_cast<View*>(dataViews_->at(i));
}

// ---- The element shown

std::int32_t RecView::indexFieldValue() const {
    auto* index = indexField_ ? static_cast<Container*>(indexField_->model()) : nullptr;
    return index ? index->longValue() : 0;
}

// Clamps here, so callers may step past an end: in a record of 5, Next at 4 asks for 5 and stays
// at 4, and Prev at 0 asks for -1 and stays at 0. Without an index field, 0 is already the element
// shown and no row is made for it.
RecView* RecView::indexFieldValue(std::int32_t i) {
    const std::int32_t last = std::max(elementCount() - 1, 0);
    i = std::clamp(i, 0, last);
    if (!indexField_) {
        if (i == 0) return this;
        showIndexRow(elementCount());
    }
    // The cast relies on showIndexRow() having given the field a LongInt.
    static_cast<LongInt*>(indexField_->model())->longValue(i);
    indexField_->repaint();
    return this;
}

RecView* RecView::firstRecord() { return indexFieldValue(0)->updateAndDisplay(); }
RecView* RecView::prevRecord() { return indexFieldValue(indexFieldValue() - 1)->updateAndDisplay(); }
RecView* RecView::nextRecord() { return indexFieldValue(indexFieldValue() + 1)->updateAndDisplay(); }
RecView* RecView::lastRecord() { return indexFieldValue(elementCount() - 1)->updateAndDisplay(); }

// The typed number is already in the field's model; reading it and setting it again clamps it
// before the rebuild.
RecView* RecView::indexFieldHit(Object*, int) { return indexFieldValue(indexFieldValue())->updateAndDisplay(); }

// The row is made once and kept; later calls change only the range text, which reads [0 .. 4] for
// 5 elements. The caller attaches it.
void RecView::showIndexRow(std::int32_t count) {
    if (!indexRow_) {
        indexField_ = CXField::new_();
        indexField_->rightJustify();
        indexField_->privateModel(static_cast<LongInt*>(LongInt::new_())->longValue(0));
        indexField_->dependentMessage(this, Selector("indexFieldHit:with:"));
        indexRange_ = StringView::new_();
        indexRow_ = ViewGroup::horizontal()->edge(true)->canStretchY(false);
        indexRow_->borderWidth(2);
        indexRow_->makeFlat();
        indexField_->attachTo(indexRow_);
        indexRange_->attachTo(indexRow_);
    }
    char text[48];
    std::snprintf(text, sizeof text, "in: [0 .. %ld]", static_cast<long>(count - 1));
    indexRange_->str(text);
}

void RecView::showNavigationRow(std::int32_t index, std::int32_t count) {
    if (!navigationRow_) {
        navigationRow_ = group(true)->viewsSameSize(true)->canStretchY(false);
        navigationRow_->stretchViewsToFill(false);
        for (int i = 0; i < 4; ++i) {
            nav_[i] = Button::new_()->label(navLabels[i])->grayTextOnDisable(true);
            nav_[i]->onAction(Block::new_()->receiverSelector(this, navActions[i]));
            nav_[i]->attachTo(navigationRow_);
        }
    }
    for (int i = 0; i < 4; ++i) {
        // First and Prev need an element before this one, Next and Last one after it. At index 0
        // of 5 only the last two are enabled; with a single element none is.
        const bool on = i < 2 ? index > 0 : index < count - 1;
        on ? nav_[i]->enableEditing() : nav_[i]->disableEditing();
    }
    navigationRow_->attachTo(this);
}

// ---- Rebuilding

RecView* RecView::updateContents() {
    // The formats are taken before the rebuild because it may free the views that hold them.
    Owned<NVList> formats(saveFormatters());
    updateContentsWith(formats.get());
    formats->freeContents();
    tell(rebuilt);
    return this;
}

RecView* RecView::updateAndDisplay() {
    updateContents();
    // Setting the extent to itself lays out the newly attached rows before they are drawn.
    extent(extent());
    repaint();
    return this;
}

void RecView::updateContentsWith(NVList* formats) {
    Record* r = record();
    // The name heading outlives each rebuild, so its colour and font serve as the pattern for
    // views made below.
    const ColorIndex fg = nameHeader_->foregroundColorIndex();
    const FontIndex font = nameHeader_->font();
    // The views are detached, not freed, and go back from the pools. The index row, the table and
    // the navigation row are then attached in that order, from top to bottom.
    removeAllSubViews();
    nameColumn_->removeAllSubViews();
    valueColumn_->removeAllSubViews();
    const std::int32_t count = elementCount();
    const bool array = r && r->isArray() && !namesOnly_;
    if (array) {
        showIndexRow(count);
        indexRow_->attachTo(this);
    }
    tableGroup_->attachTo(this);
    namesOnly_ ? valueHeader_->removeFromSuperView() : valueHeader_->attachTo(headerRow_);
    std::int32_t index = indexFieldValue();
    // The record may have shrunk since the last rebuild: index 7 with 5 elements becomes 4.
    // Without a record the count is 0 and the index is left alone.
    if (index >= count && count > 0) {
        index = count - 1;
        indexFieldValue(index);
    }
    const int n = r ? r->numFields() : 0;
    for (int i = 0; i < n; ++i) {
        if (i >= nameButtons_->size()) {
            Button* made = Button::new_();
            // The button passes itself as the argument, so viewContainerAttr: can tell which field
            // was hit.
            made->onAction(Block::new_()->receiverSelectorWith(this, Selector("viewContainerAttr:"), Word(made)));
            nameButtons_->add(made);
        }
        auto* name = static_cast<Button*>(nameButtons_->at(i));
        name->label(r->fieldNameAt(static_cast<std::int16_t>(i)));
        name->attachTo(nameColumn_);
        if (namesOnly_) continue;
        // The value has to be disposed of on either path: freed once the label is made, or handed
        // to the view as its private model.
        Container* value = r->getFieldAtOffset(static_cast<std::int16_t>(i), index);
        const FieldKind kind = kindOf(value);
        View* view = i < dataViews_->size() ? static_cast<View*>(dataViews_->at(i)) : nullptr;
        if (!viewIsOf(view, kind)) {
            // The old view was detached above, so it can be freed; its place in the pool is
            // overwritten below before anything reads it again.
            if (view) view->free();
            switch (kind) {
            case FieldKind::container:
                view = AryBtn::new_();
                static_cast<Button*>(view)->onAction(Block::new_()->receiverSelector(this, Selector("viewContainerData")));
                break;
            case FieldKind::enumeration:
                view = EnumField::new_();
                static_cast<EnumField*>(view)->dependentMessage(this, Selector("newScalarValue:with:"));
                break;
            case FieldKind::text:
            case FieldKind::number: {
                HomoField* field = kind == FieldKind::text ? GenField::new_() : CXField::new_();
                field->dependentMessage(this, Selector("newScalarValue:with:"));
                view = field;
                break;
            }
            }
            // Replacing in place, or adding when i is just past the end, keeps position i tied to
            // field i.
            if (i < dataViews_->size())
                dataViews_->atPut(i, view);
            else
                dataViews_->add(view);
        }
        if (kind == FieldKind::container) {
            char label[80];
            // Longer texts are cut at 79 characters. The label must be written before the value is
            // freed, as the strings come from it.
            std::snprintf(label, sizeof label, "%s:%s", value->typeStr(), value->shapeStr());
            static_cast<Button*>(view)->label(label);
            value->free();
        } else {
            view->privateModel(value);
            // Set on each rebuild because a reused view may still have the state of an earlier
            // option.
            dataEditable_ ? view->enableEditing() : view->disableEditing();
        }
        view->attachTo(valueColumn_);
    }
    if (array)
        showNavigationRow(index, count);
    else if (navigationRow_)
        navigationRow_->removeFromSuperView();
    // Runs after the rows are attached, so views made in this pass get the colours and font too.
    if (fg >= 0) {
        backgroundColorIndex(backgroundColorIndex());
        foregroundColorIndex(fg);
        this->font(font);
    }
    // The formats go back last, when the views that take them exist.
    restoreFormatters(formats);
}

// ---- Edits

RecView* RecView::newScalarValue(Object* value, int) {
    Record* r = record();
    if (!r || !value) return this;
    for (int i = 0; i < numFieldViews(); ++i) {
        View* view = dataViewAt(i);
        // The field is found by identity: each scalar view has its own value object, so the
        // sender's pointer picks its row. Container buttons are no match, as they are not given
        // the value.
        if (!view || view->model() != value) continue;
        if (auto* c = dynamic_cast<Constant*>(owner_))
            c->setModifiedIfNotInitialized();
        else if (owner_)
            owner_->setModified();
        // The view holds a value separate from the record, so an edit takes effect only through
        // this copy, at the element now shown.
        r->copyDataBlockFromIntoFieldNdxAtOffset(static_cast<Container*>(value), static_cast<std::int16_t>(i),
                                                 indexFieldValue());
    }
    if (owner_) owner_->changed(Change::value);
    tell(edited);
    return this;
}

// Called when the model is cleared: the rows stay in place, but their views let go of their
// models.
RecView* RecView::dropViews() {
    for (int i = 0; i < numFieldViews(); ++i) {
        nameButtonAt(i)->model(nullptr);
        if (View* view = dataViewAt(i)) view->model(nullptr);
    }
    return this;
}

// ---- Layout and notices

Rectangle* RecView::extent(PackedPoint e) {
    Rectangle* r = super::extent(e);
    body_->layoutScrollbars();
    return r;
}

void RecView::updateBecauseChangedAt(Object* sender, Change change, int index) {
    if (sender && sender == model()) {
        Record* r = record();
        // For a title change the index is the field's number, and relabelling that one button
        // avoids a full rebuild. It is checked against the rows shown, since the record may have
        // more or fewer fields than the table.
        if (change == Change::title && r && index >= 0 && index < numFieldViews()) {
            nameButtonAt(index)->label(r->fieldNameAt(static_cast<std::int16_t>(index)));
            nameButtonAt(index)->repaint();
        } else if (change == Change::value) {
            updateContents();
            // The rebuild may have changed the rows, so they are laid out again at the present
            // size.
            extent(extent());
        } else if (change == Change::cleared) {
            dropViews();
        }
    }
    // The base class gets every notice, also those from other senders, after the rows are up to
    // date.
    super::updateBecauseChangedAt(sender, change, index);
}

}  // namespace qel
