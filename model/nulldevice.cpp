#include "model/nulldevice.h"

#include <utility>

#include "model/inputterm.h"
#include "model/modelsession.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/stream.h"
#include "values/notemodel.h"

namespace qel {

QEL_DEFINE_CLASS(NullDevice, nullptr, QEL_METHOD("ignore", &NullDevice::ignore));

Object* NullDevice::initialize() {
    NPortDevice::initialize();
    // The program counts as damaged from now on.
    modelSession().seriousErrorHappened = true;
    return this;
}

Object* NullDevice::free() {
    if (textModel_) textModel_->free();
    textModel_ = nullptr;
    return NPortDevice::free();
}

NullDevice* NullDevice::textModel(NoteModel* model) {
    if (textModel_ && textModel_ != model) textModel_->free();
    textModel_ = model;
    changedAt(12, 0);
    return this;
}

NullDevice* NullDevice::kind(const char* keyword) {
    kind_ = keyword ? keyword : "";
    return this;
}

NullDevice* NullDevice::unreadText(std::string text) {
    unreadText_ = std::move(text);
    return this;
}

void NullDevice::configControlInputNamedAt(const char*, std::int16_t n) {
    inputAt(n)->message(selectorFor("ignore"));
}

NPortDevice* NullDevice::preRun() {
    errorState.errorSource = this;
    errorNumber(904);
}

void NullDevice::execute() { errorNumber(904); }

void NullDevice::saveToLevel(Stream* writer, int level) {
    errDisableCautionCancel();
    caution("Attempting to save parse error object");
    NPortDevice::saveToLevel(writer, level);
}

}  // namespace qel
