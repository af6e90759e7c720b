// Object's numbered-error protocol: building messages, raising, the information lines.

#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/printfformat.h"
#include "runtime/scmemory.h"
#include "runtime/sctext.h"
#include "runtime/strarray.h"

namespace qel {

OwnedBlock<char> Object::argText(const char* s) { return OwnedBlock<char>(sc_strdup(s)); }
// The value is narrowed to 32 bits before it becomes text, so a wider long loses its upper bits.
OwnedBlock<char> Object::argText(long i) { return OwnedBlock<char>(sc_inttostr(static_cast<std::int32_t>(i))); }
OwnedBlock<char> Object::argText(double r) { return OwnedBlock<char>(sc_realtostr(r)); }

// Ownership passes to buildMessageNumberWithStrs through release(), because that method frees the
// texts itself; keeping them in the handles would free them twice. The message has to be in the
// buffer before errorNumberIn raises, since control does not come back here.
void Object::raiseWithTexts(int n, OwnedBlock<char> t1, OwnedBlock<char> t2, OwnedBlock<char> t3) const {
    buildMessageNumberWithStrs(n, t1.release(), t2.release(), t3.release());
    Object::classRecord()->errorNumberIn(n, this);
}

void Object::errorNumberWithHex(int n, long h) const {
    raiseWithTexts(n, OwnedBlock<char>(sc_hextostr(static_cast<std::int32_t>(h))), nullptr, nullptr);
}

void Object::errorNumberWithHexWithStr(int n, long h, const char* s) const {
    raiseWithTexts(n, OwnedBlock<char>(sc_hextostr(static_cast<std::int32_t>(h))), argText(s), nullptr);
}

// Takes ownership of the three texts, and a nil one prints as empty. The template may use fewer
// than three: "Bad %s" with t1 "x" gives "Bad x", while a template with %d is copied unformatted.
void Object::buildMessageNumberWithStrs(int n, char* t1, char* t2, char* t3) const {
    // The template may be a translation from outside; one that does not take texts is shown as it is.
    const char* format = errorMessageFor(n);
    const std::optional<std::string> text = printfText(format, {t1, t2, t3}, PrintfUse::leading);
    sc_strncpytobuf(errorState.errorMessageBuffer, text ? text->c_str() : format, errorMessageSize);
    sc_free(t1);
    sc_free(t2);
    sc_free(t3);
}

// The class name is copied beside the pointer so that it can still be shown once the source object
// is freed and its pointer cleared. All state is set before the trap and the break hook, so a
// debugger stopped there sees this error.
void Object::errorNumberIn(int n, const Object* source) const {
    errorState.errorSource = const_cast<Object*>(source);
    sc_strncpytobuf(errorState.errorSourceClassName, objectClassName(source), errorSourceNameSize);
    if (errSeriousError(n) && errorState.debugLevel > 2) std::raise(SIGTRAP);
    if (errorState.debugLevel > 0) errBreakHook();
    escRaise(n);
}

void Object::raiseInternal(const char* s1, const char* s2, const char* s3) const {
    addErrorInfo(internalFaultInfo);
    raiseWithTexts(999, argText(s1), s2 ? argText(s2) : nullptr, s3 ? argText(s3) : nullptr);
}

// Raises the current code again and leaves message, source and information lines alone, so it must
// run before clearError sets the code to 0.
void Object::propagateError() const { escRaise(escGetCode()); }

bool Object::seriousError(int n) const { return errSeriousError(n); }
bool Object::isFatalError(int n) const { return errIsFatalError(n); }
const char* Object::errorMessageFor(int n) const { return errMessageFor(n); }
const char* Object::errorMessage() const { return errorState.errorMessageBuffer; }

// The text is split in a private copy. The first line is appended before the end test, so an empty
// text still adds one line.
void Object::addErrorInfo(const char* text) const {
    if (!text) return;
    char* copy = sc_strdup(text);
    // Lines that cannot be added are dropped: the error being built is what matters.
    escGuard(
        [&] {
            for (char* line = copy;;) {
                char* next = sc_nextline(line);
                errAppendLine(errorState.errorInfo, line);
                if (!*next) break;
                line = next;
            }
        },
        [](int) {});
    // Reached even when appending raised, because escGuard's handler swallows the raise.
    sc_free(copy);
}

void Object::appendErrorInfo(const StrArray* lines) const {
    for (int i = 0; lines && i < lines->size(); ++i) errAppendLine(errorState.errorInfo, lines->strAt(i));
}

void Object::addSystemErrorInfo(long code) const {
    char line[errorMessageSize];
    std::snprintf(line, sizeof line, "System error code: 0x%1lx (%ld)", code, code);
    errAppendLine(errorState.errorInfo, line);
    // A code without a description gets no message line, only the number and the closing blank
    // line.
    if (const char* message = strerrordesc_np(static_cast<int>(code))) {
        std::snprintf(line, sizeof line, "System error message: %s", message);
        errAppendLine(errorState.errorInfo, line);
    }
    errAppendLine(errorState.errorInfo, "");
}

void Object::clearError() const {
    errReleaseLines(errorState.cautionInfo);
    clearOnlyErrorInfo();
}

// Leaves the caution lines in place, unlike clearError. The default message covers a raise that
// builds none of its own.
void Object::clearOnlyErrorInfo() const {
    errReleaseLines(errorState.errorInfo);
    escSetCode(0);
    // Copied whole: this runs before every instrument call, a driver's reads a byte each.
    static constexpr char unexpected[] = "Unexpected error";
    static_assert(sizeof unexpected <= errorMessageSize);
    std::memcpy(errorState.errorMessageBuffer, unexpected, sizeof unexpected);
}

}  // namespace qel
