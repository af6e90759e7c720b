/*
 * Shows a constant's value in a text field or a stepping field and keeps the shown one in step
 * with the constant. install makes the text field; refresh points the fields at the constant's
 * data container, picks one by shape, type and stepping setting, and gives it the entry settings.
 * showField does the swap, so after install valueField_ equals either textField_ or spinField_.
 * Entries come back through autoTrigger. formatter_ is the view's own format or the shared
 * default, and the fields get copies of it.
 */
#include "editor/pconstant.h"

#include <algorithm>
#include <cstring>

#include "editor/cxfield.h"
#include "editor/ownformat.h"
#include "editor/spinfield.h"
#include "kinds/constant.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/stream.h"
#include "runtime/textis.h"
#include "toolkit/dispdriver.h"
#include "toolkit/toolkithost.h"
#include "values/container.h"
#include "values/formatter.h"

namespace qel {

QEL_DEFINE_CLASS(PConstant, nullptr, QEL_METHOD("autoTrigger", &PConstant::autoTrigger),
                 QEL_METHOD("configModeChanged", &PConstant::configModeChanged),
                 QEL_METHOD("spinFieldOn", &PConstant::spinFieldOn),
                 QEL_METHOD("spinFieldOff", &PConstant::spinFieldOff));
QEL_DEFINE_CLASS(PLConstant, nullptr);
QEL_DEFINE_CLASS(PTSConstant, nullptr);

GenField* PConstant::defaultValueField() { return CXField::new_(); }

GenField* PLConstant::defaultValueField() {
    GenField* field = GenField::new_();
    field->fieldWidth(20);
    return field;
}

GenField* PTSConstant::defaultValueField() { return GenField::new_(); }

void PConstant::install() {
    // A view without a format starts on the shared one. A copy still holds the original's pointer
    // at this point, until copy gives it its own.
    if (!formatter_) formatter_ = GenField::defaultFormatter();
    edgeTopBottomLeftRight(2, 2, 2, 2);
    borderWidth(0);
    // A copy arrives with the original's fields: it makes its own, and its stepping field
    // when it shows one.
    spinField_ = nullptr;
    textField_ = defaultValueField();
    textField_->leftJustify();
    textField_->dependentMessage(this, Selector("autoTrigger"));
    if (formatter_ && (showReal_ || showInt_)) textField_->formatter(GenField::copyFormatter(formatter_));
    valueField_ = textField_;
    attachField(textField_);
}

Object* PConstant::copy() const {
    // The copy's field took a copy of the format in install; the view takes its own.
    auto* twin = static_cast<PConstant*>(super::copy());
    twin->formatter_ = GenField::copyFormatter(formatter_);
    return twin;
}

Object* PConstant::free() {
    // Only the detached field is freed here; the shown one is still attached and is left to the
    // base class. With stepping on, textField_ goes here and spinField_ stays for super::free.
    for (GenField* field : {textField_, static_cast<GenField*>(spinField_)})
        if (field && field != valueField_) field->free();
    textField_ = valueField_ = spinField_ = nullptr;
    GenField::freeFormatter(formatter_);
    formatter_ = nullptr;
    return super::free();
}

Constant* PConstant::constant() const { return dynamic_cast<Constant*>(device()); }

PConstant* PConstant::autoTrigger() {
    if (Constant* m = constant()) {
        m->setModifiedIfNotInitialized();
        m->autoTrigger();
    }
    return this;
}

PConstant* PConstant::formatter(Formatter* f) {
    if (!f) f = GenField::defaultFormatter();
    // Passing the current format again must not free it: getFrom does just that to push the format
    // to the fields once a show flag is set.
    if (f != formatter_) GenField::freeFormatter(formatter_);
    formatter_ = f;
    // The format is kept even when neither number flag is set, but the fields are then left as
    // they are.
    if (!showReal_ && !showInt_) return this;
    for (GenField* field : {textField_, static_cast<GenField*>(spinField_)})
        if (field) field->formatter(GenField::copyFormatter(formatter_));
    return this;
}

bool PConstant::hasNumberFormat() { return showReal_ || showInt_; }

// Nil means that the view uses the shared format and has none of its own.
Formatter* PConstant::ownNumberFormat() { return formatter_ != GenField::defaultFormatter() ? formatter_ : nullptr; }

void PConstant::ownNumberFormat(Formatter* f) {
    formatter(f);
    // The fields write their value again in the new format.
    if (auto* value = dynamic_cast<DepObject*>(valueField_ ? valueField_->model() : nullptr)) value->changed(Change::value);
    if (valueField_) valueField_->repaint();
}

bool PConstant::isSteppable(const Container* value) {
    return value && (value->evaltype() == EVAL_INT32 || value->evaltype() == EVAL_REAL);
}

SpinField* PConstant::defaultSpinField() {
    Constant* m = constant();
    auto* value = dynamic_cast<Container*>(valueField_ ? valueField_->model() : nullptr);
    if (!m || !value) return nullptr;
    auto* spin = static_cast<SpinField*>(SpinField::new_());
    spin->dependentMessage(this, Selector("autoTrigger"));
    spin->noMaxMinForType(value->evaltype());
    double step = 0;
    static_cast<const Constant*>(m)->detentSize(&step);
    // The step goes in before the value: setting it snaps the value, which would notify
    // this view halfway through the switch.
    spin->detentSize(step);
    spin->formatter(GenField::copyFormatter(formatter_));
    spin->model(value);
    spin->leftJustify();
    return spin;
}

PConstant* PConstant::setToSpinField() {
    if (spinField_ && valueField_ == spinField_) return this;
    // Made once and then kept for later switches. defaultSpinField gives nil when there is no
    // constant or the shown field has no value, and the text field then stays.
    if (!spinField_) spinField_ = defaultSpinField();
    if (spinField_) showField(spinField_);
    return this;
}

PConstant* PConstant::setToCXField() {
    if (valueField_ != textField_) showField(textField_);
    return this;
}

// The field shown takes the other's place and size, buttons included.
void PConstant::showField(GenField* next) {
    GenField* shown = valueField_;
    // Read before the field is detached, so that the next one can take over the same frame.
    const PackedPoint at = shown->outsideOrigin(), size = shown->outsideExtent();
    removeField(shown);
    shown->removeFromSuperView();
    valueField_ = next;
    attachField(next);
    next->outsideOrigin(at);
    next->outsideExtent(size);
    reLayout();
}

DepObject* PConstant::watchedPart() { return constant() ? constant()->dataContainer() : nullptr; }

int PConstant::linesShown() const {
    Constant* m = constant();
    Container* value = m ? m->dataContainer() : nullptr;
    if (!value || !value->isArray()) return 1;
    // An array of 25 elements gives 10 lines, one of 4 gives 4, and an empty one still gives 1.
    return std::clamp(value->curNumElements(), 1, maxLinesShown);
}

// Both fields take the text field's size.
PackedPoint PConstant::defaultExtent() {
    GenField* field = textField_;
    // The fallbacks serve a view without a text field: a scalar then takes 60 + 8 = 68 by 16 + 8 =
    // 24. At a line height of 16, five elements take 5 * 16 + 8 = 88 in height.
    const int lineHeight = field ? field->lineHeight() : 16;
    const int width = field ? std::max(field->defaultWidth(), 60) : 60;
    return {width + 8, lineHeight * linesShown() + 8};
}

void PConstant::refresh() {
    Constant* m = constant();
    if (!textField_ || !m) return;
    Container* value = m->dataContainer();
    // Both fields are pointed at the value before one is chosen, because defaultSpinField takes
    // its value from the model of the shown field.
    for (GenField* f : {textField_, static_cast<GenField*>(spinField_)})
        if (f && f->model() != value) f->model(value);
    const bool array = value && value->isArray();
    // A stepping field holds one number.
    if (!array && m->showSpinField() && isSteppable(value))
        setToSpinField();
    else
        setToCXField();
    // Read after the choice, since that may have swapped the field. Only the shown field gets the
    // settings below; the hidden one catches up in the refresh that shows it.
    GenField* field = valueField_;
    field->multiLine(array);
    if (array && m->isIndexingEnabled())
        field->enableIndexing();
    else
        field->disableIndexing();
    field->isSizeFixed(m->isSizeFixed());
    field->echoMode(m->isPasswordMaskEnabled());
    if (m->editingEnabled())
        field->enableEditing();
    else
        field->disableEditing();
    field->repaint();
}

void PConstant::updateBecauseChangedAt(Object* sender, Change change, int index) {
    super::updateBecauseChangedAt(sender, change, index);
    if (!sender || sender != model()) return;
    // A new shape takes the size that shows it, unless a run is changing it.
    if (change == Change::configuration && !toolkitHost().isRunning()) {
        refresh();
        fitFrame();
    }
}

void PConstant::saveToLevel(Stream* writer, int level) {
    super::saveToLevel(writer, level);
    const auto n = static_cast<std::int16_t>(level);
    if (showReal_) writer->atPutNameValue(n, "showFormat", "real");
    if (showInt_) writer->atPutNameValue(n, "showFormat", "int");
    // The shared format is not written. A view read without a formatter block keeps the format
    // that it already has.
    if ((showReal_ || showInt_) && formatter_ && formatter_ != GenField::defaultFormatter())
        saveFormatterBlock(writer, level, formatter_);
}

void PConstant::getFrom(const char* keyword, Stream* reader) {
    if (textIs(keyword, "showFormat")) {
        const char* word = reader->nextArg();
        if (textIs(word, "real")) showReal_ = true;
        if (textIs(word, "int")) showInt_ = true;
        // The flag was just set, so the format goes to the fields now; before that, formatter()
        // would have stored it without passing it on. This lets the two keywords come in either
        // order.
        formatter(formatter_);
    } else if (textIs(keyword, "formatter")) {
        formatter(readFormatterBlock(reader));
    } else {
        super::getFrom(keyword, reader);
    }
}

}  // namespace qel
