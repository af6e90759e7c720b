/*
 * Builds a dialog around one pin and writes back what the user changed. editAttributes drives it:
 * modelIsInputNport records the locks and wraps the pin's value, createFields builds the groups,
 * setFieldValues fills them, and edit runs the box and passes an accepted result to putChanges.
 * With no pin, container and createFields are enough to show a value. Type and shape are coupled:
 * typeChanged swaps the shape field between two lists, both owned by the dialog and released in
 * free.
 */
#include "editor/termattred.h"

#include <cstring>
#include <string>

#include "editor/contview.h"
#include "editor/enumfield.h"
#include "editor/linedialog.h"
#include "editor/termview.h"
#include "model/inputterm.h"
#include "model/nportdev.h"
#include "model/outputterm.h"
#include "model/terminal.h"
#include "runtime/classrecord.h"
#include "runtime/editmodel.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "runtime/qdc.h"
#include "runtime/scmemory.h"
#include "runtime/strarray.h"
#include "toolkit/dispdriver.h"
#include "toolkit/stringview.h"
#include "toolkit/titledvg.h"
#include "toolkit/viewgroup.h"
#include "values/compatmode.h"
#include "values/container.h"
#include "values/enum.h"
#include "values/inferredtype.h"

namespace qel {

QEL_DEFINE_CLASS(TermAttrEd, nullptr, QEL_METHOD("typeChanged", &TermAttrEd::typeChanged));

namespace {

// The position is the number pinType() returns, so the order matters: 2 shows as Trigger.
constexpr const char* modeNames[] = {"Data", "Control", "Trigger", "Exception"};
// The types an input may require, in the order the list offers them.
constexpr std::int16_t offeredTypes[] = {15, 21, 33, 31, 50, 51, 40, 1, 60, 200, 0};
constexpr std::int16_t allShapes[] = {0, 1, 2, 3, 4, 5};
// A Coord input is a point or a list of points.
constexpr std::int16_t coordShapes[] = {0, 1, 5};
// 14 is missing from offeredTypes; setFieldValues adds it only for a pin that already requires it,
// so that the present type can be shown.
constexpr std::int16_t typeInt16 = 14, typeCoord = 40, typeWaveform = 50, typeSpectrum = 51;
constexpr std::int16_t shapeArray1D = 1, shapeAny = 5;

bool isWaveformOrSpectrum(std::int32_t t) { return t == typeWaveform || t == typeSpectrum; }

// The caller owns the Enum; the dialog keeps both of its lists until free().
template <std::size_t N>
Enum* shapeList(const std::int16_t (&shapes)[N]) {
    Enum* e = Enum::new_();
    for (std::int16_t s : shapes) e->addEnumStrValue(Container::strForShape(s), s);
    e->name("Data Shape Constraint");
    return e;
}

StringView* termattredLabel(const char* text) {
    StringView* s = StringView::new_();
    s->str(text);
    s->setDefaultExtent();
    return s;
}

EnumField* centredEnum(bool editable) {
    EnumField* field = EnumField::new_();
    field->centerJustify();
    if (!editable) field->disableEditing();
    return field;
}

ViewGroup* termattredColumn() { return ViewGroup::vertical()->canStretchY(false); }

}  // namespace

Object* TermAttrEd::initialize() {
    super::initialize();
    addOKButton();
    addCancelButton();
    fieldVG()->edgeTopBottomLeftRight(15, 15, 15, 15)->betweenSpace(15);
    return this;
}

// The shape field shows one of the two lists, so it lets go of its model before both are freed.
// super::free comes last because the fields are still used here.
Object* TermAttrEd::free() {
    if (shapeField_) shapeField_->model(nullptr);
    if (shapeEnum_) shapeEnum_->free();
    if (coordShapeEnum_) coordShapeEnum_->free();
    // The data view lets go of the container before it goes.
    if (dataView_) dataView_->model(nullptr);
    if (ownsContainer_ && container_) {
        // The value stays the pin's.
        container_->qdp(nullptr);
        container_->free();
    }
    return super::free();
}

Terminal* TermAttrEd::pin() const { return dynamic_cast<Terminal*>(model()); }

// Clearing ownsContainer_ keeps free() from releasing c or its value. Call this before
// createFields, where valueGroup decides whether to show data or a note.
TermAttrEd* TermAttrEd::container(Container* c) {
    container_ = c;
    ownsContainer_ = false;
    return this;
}

// Order counts here: the pin becomes the model and the locks are settled before createFields,
// which reads both. A pin without a signal leaves container_ null, and valueGroup then shows a
// note.
TermAttrEd* TermAttrEd::modelIsInputNport(Terminal* p, bool input, NPortDevice* owner) {
    if (!input && !p->constraintsLocked()) errNamed(NamedError::unlockedOutputPin);
    model(p);
    isInput_ = input;
    nameLocked_ = p->nameLocked();
    // An output has no requirement fields, so its constraints count as locked; edit() then skips
    // putChanges when its name is locked too.
    constraintsLocked_ = input ? p->constraintsLocked() : true;
    QDC* value = p->probeSignal();
    container_ = value ? Container::makeContainerWrapperFor(value) : nullptr;
    ownsContainer_ = true;
    device_ = owner;
    // Comes after the pin's own locks because isLocked(true) overrides both: during a run, for
    // instance, a name the pin leaves open becomes read-only too.
    if (owner && (owner->isRunning() || owner->isPaused() || owner->isImported() || owner->isLocked())) isLocked(true);
    createFields();
    return setFieldValues();
}

TermAttrEd* TermAttrEd::createFields() {
    if (pin()) pinGroup();
    else title("Line Value");
    valueGroup();
    // What the compiler made of the pin, for those who debug the compiler.
    if (pin() && errorState.debugLevel > 0 && isCompilerEnabled()) debugGroup();
    return this;
}

TermAttrEd* TermAttrEd::debugGroup() {
    TitledVG* group = TitledVG::new_();
    group->title("Debug Info");
    group->makeHorizontal()->canStretchY(false);
    TitledVG* inferred = TitledVG::new_();
    inferred->title("Inferred Type");
    inferred->makeVertical();
    typesText_ = termattredLabel("NOT INFERRED   ");
    shapesText_ = termattredLabel("NOT INFERRED   ");
    refCountText_ = termattredLabel("0");
    for (StringView* text : {typesText_, shapesText_, refCountText_}) text->attachTo(inferred);
    inferred->attachTo(group);
    TitledVG* registerGroup = TitledVG::new_();
    registerGroup->title("Qdc Register");
    registerGroup->makeHorizontal();
    ViewGroup* labels = termattredColumn();
    ViewGroup* fields = termattredColumn();
    labels->attachTo(registerGroup);
    fields->attachTo(registerGroup);
    termattredLabel("Register #")->attachTo(labels);
    termattredLabel("# refCounts")->attachTo(labels);
    registerField_ = termattredLabel("0");
    refCountField_ = termattredLabel("-1");
    registerField_->attachTo(fields);
    refCountField_->attachTo(fields);
    registerGroup->attachTo(group);
    addField(group);
    return this;
}

// registerField_ is set only by debugGroup, so null means there is nothing to fill. Where no type
// was inferred, the texts keep their NOT INFERRED placeholders.
TermAttrEd* TermAttrEd::setDebugValues(Terminal* p) {
    if (!registerField_) return this;
    InferredType* type = nullptr;
    if (isInput_) {
        if (auto* in = dynamic_cast<InputTerm*>(p)) type = in->inferredType();
    } else if (auto* out = dynamic_cast<OutputTerm*>(p)) {
        type = out->inferredType();
    }
    if (type) {
        auto show = [](StringView* view, char* text) {
            view->str(text ? text : "");
            sc_free(text);
        };
        show(typesText_, type->strForTypes());
        show(shapesText_, type->strForShapes());
        refCountText_->str(type->strForRefCount());
        // An input's inference is made for the asking.
        if (isInput_) type->free();
    }
    registerField_->str(std::to_string(p->qdcReg()).c_str());
    const QDC* data = container_ ? container_->qdp() : nullptr;
    // -1 means there is no value whose references could be counted.
    refCountField_->str(std::to_string(data ? data->refCount : -1).c_str());
    return this;
}

// Labels and fields sit in separate columns, so rows pair up only by the order of attachment: add
// a label and its field at the same place in both. An input gets a second pair of columns for type
// and shape; for an output typeField_ and shapeField_ stay null.
TermAttrEd* TermAttrEd::pinGroup() {
    title(isInput_ ? "Input Terminal Information" : "Output Terminal Information");
    TitledVG* group = TitledVG::new_();
    group->title("Terminal Information");
    group->makeHorizontal()->canStretchY(false);
    ViewGroup* labels = termattredColumn();
    ViewGroup* fields = termattredColumn();
    labels->attachTo(group);
    fields->attachTo(group);
    termattredLabel("Name:")->attachTo(labels);
    nameField_ = LineEditField::new_();
    nameField_->textSize(20, 1);
    nameField_->setDefaultExtent();
    if (nameLocked_) nameField_->disableEditing();
    nameField_->attachTo(fields);
    termattredLabel("Mode:")->attachTo(labels);
    modeField_ = centredEnum(false);
    for (std::int16_t i = 0; i < 4; ++i) modeField_->addEnumStrValue(modeNames[i], i);
    modeField_->attachTo(fields);
    if (isInput_) {
        termattredColumn()->attachTo(group);
        ViewGroup* moreLabels = termattredColumn();
        ViewGroup* moreFields = termattredColumn();
        moreLabels->attachTo(group);
        moreFields->attachTo(group);
        termattredLabel("Required Type:")->attachTo(moreLabels);
        termattredLabel("Required Shape:")->attachTo(moreLabels);
        typeField_ = centredEnum(!constraintsLocked_);
        for (std::int16_t t : offeredTypes) typeField_->addEnumStrValue(Container::strForType(t), t);
        typeField_->name("Data Type Constraint");
        typeField_->dependentMessage(this, "typeChanged");
        typeField_->attachTo(moreFields);
        shapeEnum_ = shapeList(allShapes);
        coordShapeEnum_ = shapeList(coordShapes);
        shapeField_ = centredEnum(!constraintsLocked_);
        shapeField_->model(shapeEnum_);
        shapeField_->attachTo(moreFields);
    }
    addField(group);
    return this;
}

TermAttrEd* TermAttrEd::valueGroup() {
    TitledVG* group = TitledVG::new_();
    group->title("Container Information");
    group->makeHorizontal();
    if (container_ && dataSetYet_) {
        termattredLabel("Data:")->attachTo(group);
        dataView_ = ContView::new_();
        dataView_->model(container_);
        dataView_->autoEnableIndicesOnArray(true)->allowHScrollbar(true);
        dataView_->attachTo(group);
    } else {
        // First match wins: a container that is present lands here only with dataSetYet_ false;
        // with no container the text depends on whether there is a pin and which side it is on.
        note_ = container_    ? "Declared Variable has not yet been set with data value(s)"
                : !pin()      ? "Nil (empty) container"
                : isInput_    ? "No data on input pin"
                              : "No output container created";
        termattredLabel(note_)->centerJustify()->attachTo(group);
        group->edgeTopBottomLeftRight(10, 10, 10, 10);
    }
    addField(group);
    return this;
}

TermAttrEd* TermAttrEd::setFieldValues() {
    Terminal* p = pin();
    if (!p) return this;
    nameField_->editModel()->readFromStr(p->name());
    const std::int16_t mode = p->pinType();
    if (mode < 0 || mode > 3) errNamed(NamedError::unknownPinMode, mode);
    modeField_->enumValue(mode);
    if (isInput_) {
        const std::int16_t t = p->requiredType();
        if (t == typeInt16) typeField_->addEnumStrValue(Container::strForType(typeInt16), typeInt16);
        typeField_->enumValue(t);
        if (t == typeCoord) shapeField_->model(coordShapeEnum_);
        if (isWaveformOrSpectrum(t)) shapeField_->disableEditing();
        shapeField_->enumValue(p->requiredShape());
    }
    setDebugValues(p);
    setDefaultExtent();
    return this;
}

bool TermAttrEd::shapeEditable() const { return shapeField_->canTakeFocus(); }

TermAttrEd* TermAttrEd::shapeEditable(bool flag) {
    if (flag) shapeField_->enableEditing();
    else shapeField_->disableEditing();
    return this;
}

// Keeps the shape within what the chosen type permits. The shape is read before the list is
// swapped, because the number must be put back into the new list: going from type 15 with shape 1
// to type 40 keeps 1.
TermAttrEd* TermAttrEd::typeChanged() {
    if (!isInput_ || !typeField_) return this;
    const std::int32_t t = typeField_->enumValue();
    const std::int32_t v = shapeField_->enumValue();
    if (t == typeCoord) {
        shapeEditable(true);
        if (shapeField_->model() != coordShapeEnum_) {
            shapeField_->model(coordShapeEnum_);
            // The Coord list has no shapes 2 to 4, so they become 5: shape 3 under type 15 turns
            // into 5 when type 40 is chosen.
            shapeField_->enumValue(v == 0 || v == 1 || v == shapeAny ? v : shapeAny);
        }
    } else {
        if (shapeField_->model() != shapeEnum_) {
            shapeField_->model(shapeEnum_);
            shapeField_->enumValue(v);
        }
        if (isWaveformOrSpectrum(t)) {
            // Forced once, on the way in: from type 15 to 50 shape 2 becomes 1, while from 50 to
            // 51 the field is already disabled and its shape stays as it is.
            if (shapeEditable()) shapeField_->enumValue(shapeArray1D);
            shapeEditable(false);
        } else {
            shapeEditable(true);
        }
    }
    repaint();
    return this;
}

// First line only, and an empty string when there is no field, no line or a null line, so
// putChanges can build a std::string from it.
const char* TermAttrEd::nameText() const {
    StrArray* lines = nameField_ ? nameField_->lines() : nullptr;
    return lines && lines->size() > 0 && lines->strAt(0) ? lines->strAt(0) : "";
}

// Works out both differences before writing anything, and checks the name before the first write,
// so a refused name leaves a changed type unapplied too. Requirements are read from the fields
// only if unlocked, and only an input has those fields.
TermAttrEd* TermAttrEd::putChanges() {
    Terminal* p = pin();
    if (!p) return nullptr;
    const std::string newName = nameText();
    const bool nameSame = newName == p->name();
    bool constraintsChanged = false;
    std::int16_t newType = 0, newShape = 0;
    if (!constraintsLocked_ && typeField_) {
        newType = Container::typeForStr(typeField_->str());
        newShape = static_cast<std::int16_t>(shapeField_->enumValue());
        constraintsChanged = newShape != p->requiredShape() || newType != p->requiredType();
    }
    if (nameSame && !constraintsChanged) return nullptr;
    if (!nameSame) {
        if (device_ && !device_->isValidName(newName.c_str()))
            errNumberWithStr(622, newName.c_str());
        p->name(newName.c_str());
    }
    if (constraintsChanged) {
        p->requireType(newType);
        if (isInput_) {
            p->requireShape(newShape);
            if (auto* in = dynamic_cast<InputTerm*>(p)) in->rawSignal(nullptr);
        }
        // Only a change of requirements uncompiles the device here; a rename alone does not.
        if (device_) device_->uncompile();
    }
    return this;
}

// Null covers a cancel, a fully locked pin and an accepted dialog with no difference, so the
// caller can't tell them apart.
TermAttrEd* TermAttrEd::edit() {
    if (!DlgBox::edit()) return nullptr;
    if (nameLocked_ && constraintsLocked_) return nullptr;
    return putChanges();
}

// A null view or a model that is not a Terminal gives false before any dialog is built.
bool editAttributes(TermView* view, NPortDevice* owner) {
    auto* p = dynamic_cast<Terminal*>(view ? view->model() : nullptr);
    if (!p) return false;
    Owned<TermAttrEd> dialog(TermAttrEd::new_());
    dialog->modelIsInputNport(p, view->isInput(), owner);
    dialog->setDefaultExtent();
    if (currentDispDriver) dialog->centerWithin(currentDispDriver);
    if (!dialog->edit()) return false;
    p->changed(Change::title);
    return true;
}

}  // namespace qel
