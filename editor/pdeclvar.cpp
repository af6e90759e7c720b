/*
 * Edits a variable declaration: name, scope, type, number of dimensions and, when the type calls
 * for them, coordinate dimensions or a record editor. Each field sends its own message, whose
 * method writes the edit to the DeclVar and marks it modified. refresh goes the other way, filling
 * the fields from the model and attaching or detaching the optional parts. Those parts are kept
 * while detached, so whether they have a superview tells if they are shown, and free must deal
 * with them itself.
 */
#include "editor/pdeclvar.h"

#include <string>

#include "editor/cxfield.h"
#include "editor/enumfield.h"
#include "editor/genfield.h"
#include "editor/recview.h"
#include "kinds/declvar.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/escapeframe.h"
#include "toolkit/stringview.h"
#include "toolkit/viewgroup.h"
#include "values/container.h"
#include "values/enum.h"
#include "values/longint.h"

namespace qel {

QEL_DEFINE_CLASS(PDeclVar, nullptr, QEL_METHOD("nameEntered:with:", &PDeclVar::nameEntered),
                 QEL_METHOD("scopeChosen:", &PDeclVar::scopeChosen), QEL_METHOD("typeChosen:", &PDeclVar::typeChosen),
                 QEL_METHOD("numDimsChosen:", &PDeclVar::numDimsChosen),
                 QEL_METHOD("numCoordDimsEntered:with:", &PDeclVar::numCoordDimsEntered),
                 QEL_METHOD("updateFromRecord:", &PDeclVar::updateFromRecord));

namespace {

// The types a variable may be declared as, in the order the list offers them.
constexpr std::int16_t pdeclvarTypes[] = {EVAL_INT32,    EVAL_REAL,  EVAL_PCOMPLEX, EVAL_COMPLEX, EVAL_WAVEFORM, EVAL_SPECTRUM,
                                  EVAL_COORD,    EVAL_TEXT,  EVAL_ENUM,     EVAL_RECORD,  EVAL_OBJECT};

// For these types the number of dimensions can't be chosen, so refresh keeps that field disabled.
bool fixedShape(std::int16_t t) {
    return t == EVAL_ENUM || t == EVAL_WAVEFORM || t == EVAL_SPECTRUM || t == EVAL_OBJECT;
}

EnumField* choiceField(Object* receiver, const char* message) {
    EnumField* f = EnumField::new_();
    f->dependentMessage(receiver, Selector(message));
    f->centerJustify();
    return f;
}

// Expects the value of a choice field, which is an Enum; the cast is not checked.
std::int32_t chosen(Object* value) { return static_cast<Enum*>(value)->enumValue(); }

}  // namespace

// A copy comes here with the original's pointers: it makes its own parts.
void PDeclVar::install() {
    recordView_ = nullptr;
    makeHorizontal();
    edgeTopBottomLeftRight(2, 2, 2, 2);
    labels_ = ViewGroup::vertical()->edge(false)->canStretchX(false)->leftJustify();
    fields_ = ViewGroup::vertical()->edge(false)->centerJustify();
    labels_->attachTo(this);
    fields_->attachTo(this);
    nameField_ = GenField::new_();
    nameField_->centerJustify();
    nameField_->privateModel(Container::ofType(EVAL_TEXT));
    nameField_->dependentMessage(this, Selector("nameEntered:with:"));
    scopeField_ = choiceField(this, "scopeChosen:");
    // The entries carry the model's own scope codes, and the type list carries evaltype codes, so
    // a chosen value goes to the model without a lookup table.
    scopeField_->addEnumStrValue("Local to Context", DeclVar::contextScope);
    scopeField_->addEnumStrValue("Local to Library", DeclVar::libraryScope);
    scopeField_->addEnumStrValue("Global", DeclVar::globalScope);
    typeField_ = choiceField(this, "typeChosen:");
    for (std::int16_t t : pdeclvarTypes) typeField_->addEnumStrValue(Container::strForType(t), t);
    numDimsField_ = choiceField(this, "numDimsChosen:");
    for (int n = 0; n <= 10; ++n) numDimsField_->addEnumStrValue(std::to_string(n).c_str(), n);
    const char* const texts[] = {"Name:", "Scope:", "Type:", "Num Dims:"};
    View* const rows[] = {nameField_, scopeField_, typeField_, numDimsField_};
    for (int i = 0; i < 4; ++i) {
        StringView::new_()->str(texts[i])->attachTo(labels_);
        rows[i]->attachTo(fields_);
    }
    // Made now but not attached: showCoordRow adds the pair when the type is Coord. Its model must
    // exist from the start, as refresh writes to it even while the row is hidden.
    numCoordDimsLabel_ = StringView::new_()->str("Num Coord Dims");
    numCoordDimsField_ = CXField::new_();
    numCoordDimsField_->centerJustify();
    numCoordDimsField_->privateModel(Container::ofType(EVAL_INT32));
    numCoordDimsField_->dependentMessage(this, Selector("numCoordDimsEntered:with:"));
    createFieldList();
}

Object* PDeclVar::free() {
    // A record view that is attached goes with the view tree; a detached one has no parent to free
    // it.
    if (recordView_ && !recordView_->superView()) recordView_->free();
    recordView_ = nullptr;
    // Testing the field is enough, because showCoordRow attaches and detaches the label together
    // with it.
    if (numCoordDimsField_ && !numCoordDimsField_->superView()) {
        numCoordDimsLabel_->free();
        numCoordDimsField_->free();
    }
    numCoordDimsLabel_ = nullptr;
    numCoordDimsField_ = nullptr;
    return super::free();
}

DeclVar* PDeclVar::declVar() const { return dynamic_cast<DeclVar*>(device()); }

// Gives nil while the row is hidden, although the field exists; recordView does the same for the
// record editor.
CXField* PDeclVar::numCoordDimsField() const {
    return numCoordDimsField_ && numCoordDimsField_->superView() ? numCoordDimsField_ : nullptr;
}

RecView* PDeclVar::recordView() const { return recordView_ && recordView_->superView() ? recordView_ : nullptr; }

// ---- Edits

PDeclVar* PDeclVar::nameEntered(Object* value, int) {
    DeclVar* m = declVar();
    if (!m) return this;
    // A refused name shows the name kept.
    escGuard([&] { m->globalNameStr(static_cast<Container*>(value)->str()); },
             [&](int) {
                 // The field shows the kept name again before the error is passed on.
                 refresh();
                 propagateError();
             });
    m->setModified();
    refresh();
    return this;
}

PDeclVar* PDeclVar::scopeChosen(Object* value) {
    if (DeclVar* m = declVar()) {
        m->changeScope(chosen(value));
        m->setModified();
        refresh();
    }
    return this;
}

PDeclVar* PDeclVar::typeChosen(Object* value) {
    if (DeclVar* m = declVar()) {
        m->changeType(static_cast<std::int16_t>(chosen(value)));
        m->setModified();
    }
    return this;
}

PDeclVar* PDeclVar::numDimsChosen(Object* value) {
    if (DeclVar* m = declVar()) {
        m->changeNumDims(static_cast<std::int16_t>(chosen(value)));
        m->setModified();
    }
    return this;
}

PDeclVar* PDeclVar::numCoordDimsEntered(Object* value, int) {
    if (DeclVar* m = declVar()) {
        m->changeNumCoordDims(static_cast<Container*>(value)->longValue());
        m->setModified();
        refresh();
    }
    return this;
}

// A rebuilt record has new fields in it, so the list of fields is made again; other codes need
// nothing.
PDeclVar* PDeclVar::updateFromRecord(int code) {
    if (code == RecView::rebuilt) createFieldList();
    return this;
}

// ---- Showing the settings

// As much as the rows and the record's names take.
PackedPoint PDeclVar::defaultExtent() { return ViewGroup::defaultExtent(); }

// The record is about to go: the editor lets go of it at once, and the view shows the
// settings again only once the new value is there.
void PDeclVar::updateBecauseChangedAt(Object* sender, Change change, int index) {
    // Only the model's own clearing is caught here. It calls PTabVG's version directly, passing
    // over super's, so that the settings are not read while the old value is going away.
    if (sender && sender == model() && change == Change::cleared) {
        if (recordView_) {
            recordView_->dropViews();
            recordView_->model(nullptr);
        }
        PTabVG::updateBecauseChangedAt(sender, change, index);
        return;
    }
    super::updateBecauseChangedAt(sender, change, index);
}

// Returns true only if the row was added or removed, which tells refresh whether a new layout is
// needed. Asking for the state it already has changes nothing.
bool PDeclVar::showCoordRow(bool coord) {
    if (coord == (numCoordDimsField_->superView() != nullptr)) return false;
    if (coord) {
        numCoordDimsLabel_->attachTo(labels_);
        numCoordDimsField_->attachTo(fields_);
    } else {
        numCoordDimsLabel_->removeFromSuperView();
        numCoordDimsField_->removeFromSuperView();
    }
    return true;
}

// Brings all fields in line with the model and can be called repeatedly: the record view is made
// once, and the layout is redone only if a part came or went. Without a model nothing is touched.
void PDeclVar::refresh() {
    DeclVar* m = declVar();
    Container* value = m ? m->dataContainer() : nullptr;
    if (!m) return;
    static_cast<Container*>(nameField_->model())->str(m->globalNameStr());
    nameField_->repaint();
    scopeField_->enumValue(m->scopeVal());
    // With no value yet, the view shows type Real and 0 dimensions.
    const std::int16_t type = value ? value->evaltype() : std::int16_t{EVAL_REAL};
    typeField_->enumValue(type);
    numDimsField_->enumValue(value ? value->numDims() : 0);
    const bool record = value && value->isRecord();
    bool relaid = showCoordRow(type == EVAL_COORD);
    static_cast<LongInt*>(numCoordDimsField_->model())->longValue(m->numCoordDims());
    numCoordDimsField_->repaint();
    if (record) {
        if (!recordView_) {
            recordView_ = static_cast<RecView*>(RecView::new_());
            recordView_->borderWidth(0);
            recordView_->forDeclVar(true)->isSchemaFixed(false);
            recordView_->dependentMessage(this, Selector("updateFromRecord:"));
        }
        // The record view learns its declaration before it gets the value and updates its
        // contents.
        recordView_->recConstNport(m);
        // After a clearing the model is nil, so the new value is always set here; the same value
        // is not set twice.
        if (recordView_->model() != value) recordView_->model(value);
        recordView_->updateContents();
        if (!recordView_->superView()) {
            recordView_->attachTo(this);
            relaid = true;
        }
    } else if (recordView_ && recordView_->superView()) {
        // The view lets go of the value before it is detached, since it is kept for the next
        // record and must not hold on to this one.
        recordView_->model(nullptr);
        recordView_->removeFromSuperView();
        relaid = true;
    }
    // A run locks every field, including the record's owner fields above it.
    const bool locked = heldByRun() || m->isRunning();
    for (View* f : {static_cast<View*>(nameField_), static_cast<View*>(scopeField_), static_cast<View*>(typeField_),
                    static_cast<View*>(numCoordDimsField_)})
        locked ? f->disableEditing() : f->enableEditing();
    // The dimensions have a second condition: with an Enum and no run, the name, scope and type
    // can be edited but this field can't. A Record leaves it open.
    locked || fixedShape(type) ? numDimsField_->disableEditing() : numDimsField_->enableEditing();
    // Setting the colors and the font to their present values looks idle, but it passes them on to
    // parts that were just attached. The field list and the size then follow the new set of parts;
    // a view without a superview is not resized.
    if (relaid) {
        backgroundColorIndex(backgroundColorIndex());
        foregroundColorIndex(foregroundColorIndex());
        font(font());
        createFieldList();
        if (superView()) resize(defaultExtent());
    }
    repaint();
}

}  // namespace qel
