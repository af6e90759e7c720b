/*
 * Keeps two histories of the values arriving on input 1: copies of the containers, and the text
 * lines made from them. A run appends a copy, trims the copies, turns the value into lines, trims
 * those and tells the views. The buffer size bounds the copies by elements and the lines by count,
 * so the two need not cover the same values. The copies are owned here and are freed by trimming,
 * clear() and free().
 */
#include "kinds/logalpha.h"

#include "kinds/displaytext.h"
#include "model/inputterm.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/propertylist.h"
#include "runtime/typedprops.h"
#include "values/container.h"

namespace qel {

QEL_DEFINE_CLASS(LogAlpha, "@@i");

Object* LogAlpha::initialize() {
    DispDevice::initialize();
    maxNumInputs(1);
    maxNumOutputs(0);
    return this;
}

Object* LogAlpha::free() {
    freeValues();
    format_.set(nullptr);
    return DispDevice::free();
}

PropertyList* LogAlpha::createPropertyList() {
    Owned<PropertyList> list(DispDevice::createPropertyList());
    TypedProps<LogAlpha>(list.get())
        .add<propInteger, &LogAlpha::bufferSize, &LogAlpha::bufferSize>("logSize", "Buffer Size");
    return list.release();
}

LogAlpha* LogAlpha::bufferSize(std::int32_t size) {
    bufferSize_ = size;
    // Only the lines shrink at once; the copies are trimmed when the next value arrives.
    trimLines();
    changed(Change::configuration);
    return this;
}

void LogAlpha::execute() {
    Container* value = numInputs() >= 1 ? inputAt(1)->signal() : nullptr;
    if (!value) return;
    containers_.push_back(static_cast<Container*>(value->copy()));
    trimValues();
    // The views hear of the value once its lines are there.
    if (value->numDims() > 1) {
        // The copy is already in containers_ here, so the views are told before the error is
        // raised.
        changed(Change::value);
        errorNumberWithStr(303, "Scalar or Array 1D");
    }
    // Without a buffer size only the newest value is shown, as only it is kept.
    if (bufferSize_ <= 0) lines_.clear();
    for (std::string& line : displayLines(value, format_.get(), displayTextWidth, false)) {
        lines_.push_back(std::move(line));
        ++linesAdded_;
    }
    trimLines();
    changed(Change::value);
}

// Counting from the newest, older values stay while the elements counted so far are
// fewer than the buffer size.
void LogAlpha::trimValues() {
    // With a buffer size of 5 and arrays of 3 elements, the newest counts 3, the one before is
    // kept because 5 > 3 and brings the total to 6, and older ones are freed.
    std::int32_t total = containers_.back()->isScalar() ? 1 : containers_.back()->curNumElements();
    std::vector<Container*> kept{containers_.back()};
    for (auto it = containers_.rbegin() + 1; it != containers_.rend(); ++it) {
        if (bufferSize_ > total) {
            total += (*it)->isScalar() ? 1 : (*it)->curNumElements();
            kept.push_back(*it);
        } else {
            (*it)->free();
        }
    }
    containers_.assign(kept.rbegin(), kept.rend());
}

void LogAlpha::trimLines() {
    // Without a positive size nothing is cut here: execute() has emptied the deque beforehand, so
    // all the lines of one array can stay.
    if (bufferSize_ <= 0) return;
    while (lines_.size() > static_cast<std::size_t>(bufferSize_)) lines_.pop_front();
}

void LogAlpha::freeValues() {
    for (Container* c : containers_) c->free();
    containers_.clear();
}

void LogAlpha::clear() {
    freeValues();
    lines_.clear();
    changedAt(Change::cleared, 1);
}

}  // namespace qel
