/*
 * Keeps a copy of the value on a display's data input and turns it into text or a number when
 * asked. Running the display goes through takeData, which overwrites the held object or swaps it
 * for a new copy and then tells the listeners. A clear only raises isCleared_, which text checks
 * and the next value lowers.
 */
#include "kinds/alphanumeric.h"

#include "kinds/displaytext.h"
#include "model/inputterm.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/typedprops.h"
#include "values/container.h"
#include "values/scalardouble.h"

namespace qel {

QEL_DEFINE_CLASS(AlphaNumeric, "@@CC");

Object* AlphaNumeric::initialize() {
    DispDevice::initialize();
    maxNumInputs(1);
    maxNumOutputs(0);
    return this;
}

Object* AlphaNumeric::free() {
    if (container_) container_ = static_cast<Container*>(container_->free());
    format_.set(nullptr);
    return DispDevice::free();
}

PropertyList* AlphaNumeric::createPropertyList() {
    Owned<PropertyList> list(DispDevice::createPropertyList());
    TypedProps<AlphaNumeric>(list.get())
        .add<propBoolean, &AlphaNumeric::isIndexingEnabled, &AlphaNumeric::isIndexingEnabled, true>(
            "isIndexingEnabled", "Indices Enabled");
    return list.release();
}

AlphaNumeric* AlphaNumeric::isIndexingEnabled(bool flag) {
    indexingEnabled_ = flag;
    return this;
}

std::string AlphaNumeric::text() const {
    if (isCleared_ || !container_) return "";
    std::string text;
    for (const std::string& line : displayLines(container_, format_.get(), displayTextWidth, indexingEnabled_)) {
        if (!text.empty()) text += '\n';
        text += line;
    }
    return text;
}

void AlphaNumeric::execute() { takeData(false); }

double AlphaNumeric::shownReal() const {
    double v = 0;
    if (container_ && scalarDoubleOf(container_, &v)) return v;
    return container_ && container_->isNumeric() && container_->isScalar() ? container_->realValue() : 0;
}

void AlphaNumeric::takeData(bool quiet) {
    Container* value = numInputs() >= 1 ? inputAt(1)->signal() : nullptr;
    if (container_ && value && container_->class_() == value->class_()) {
        // The old number is read before copyFrom overwrites it, since the test for a quiet update
        // below needs both.
        const double old = shownReal();
        container_->copyFrom(value);
        // The views hear of a change once it is made.
        const bool wasCleared = isCleared_;
        isCleared_ = false;
        // After a clear the display shows nothing, so the new value is announced even if quiet is
        // set and the number equals the one held before.
        if (wasCleared)
            changed(Change::executedNewValue);
        else if (!quiet || shownReal() != old || !container_->isNumeric())
            container_->changed(Change::value);
        return;
    }
    // With no held object, no input value or another class, the object itself is swapped. The old
    // one stays owned by this local until the method returns, so it outlives the change notice.
    Owned<Container> old(container_);
    container_ = value ? static_cast<Container*>(value->copy()) : nullptr;
    isCleared_ = false;
    changed(Change::value);
}

void AlphaNumeric::clear() {
    if (isCleared_) return;
    isCleared_ = true;
    changedAt(Change::cleared, 1);
}

NPortDevice* AlphaNumeric::disconnectInput(std::int16_t n) {
    DispDevice::disconnectInput(n);
    Owned<Container> old(container_);
    container_ = nullptr;
    changed(Change::value);
    return this;
}

}  // namespace qel
