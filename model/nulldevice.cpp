#include "model/nulldevice.h"

#include <string>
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
    changedAt(Change::value, 0);
    return this;
}

NullDevice* NullDevice::kind(const char* keyword) {
    kind_ = keyword ? keyword : "";
    return this;
}

NullDevice* NullDevice::unreadText(std::string text) {
    unreadText_ = std::move(text);
    textKept_ = true;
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
    if (!textKept_) {
        NPortDevice::saveToLevel(writer, level);
        return;
    }
    // Blank space at either end is the layout of the file it came from: without it the
    // text written reads back to the same text.
    constexpr const char* blanks = " \t\r\n";
    const std::size_t first = unreadText_.find_first_not_of(blanks);
    if (first == std::string::npos) return;
    const std::size_t last = unreadText_.find_last_not_of(blanks);
    const std::string block = unreadText_.substr(first, last - first + 1);
    // The first list opens as the writer opens lists, on a line of its own also in the
    // compact form; the rest goes out as read. A word first stays apart from the kind
    // written before it.
    writer->indent(static_cast<std::int16_t>(level));
    if (block.front() == '(')
        writer->openBlock()->putChars(block.c_str() + 1);
    else
        writer->putChar(' ')->putChars(block.c_str());
    writer->newLine();
}

}  // namespace qel
