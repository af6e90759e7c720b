/*
 * Raises errors by name: each name selects a table row with a kind, a number and up to three
 * texts. The raise functions collect their details and pass them to raiseRow, which fills the
 * row's slots and picks the error call that fits the number of texts.
 */
#include "runtime/namederrors.h"

#include "runtime/classrecord.h"
#include "runtime/errors.h"

namespace qel {

const NamedErrorRow namedErrorTable[] = {
#define QEL_NAMED(name, kind, number, ...) {#name, ErrorKind::kind, number, {__VA_ARGS__}},
#include "runtime/namederrors.def"
#undef QEL_NAMED
};

const std::size_t namedErrorCount = sizeof namedErrorTable / sizeof namedErrorTable[0];

NamedErrorTexts namedErrorTexts(NamedError which, std::initializer_list<const ErrorDetail*> details) {
    const NamedErrorRow& row = namedErrorRow(which);
    NamedErrorTexts out;
    auto next = details.begin();
    for (int i = 0; i < 3; ++i) {
        const char* text = row.texts[i];
        if (!text) continue;
        out.present[i] = true;
        // Slots are recognised by pointer, not by content, and take the details in order. With a
        // fixed text and two slots but one detail, the last text is present but empty; surplus
        // details are ignored.
        if (text != errorDetailSlot) out.texts[i] = text;
        else if (next != details.end()) out.texts[i] = (*next++)->text();
    }
    return out;
}

namespace {

[[noreturn]] void raiseRow(const Object* source, NamedError which, std::initializer_list<const ErrorDetail*> details) {
    const NamedErrorRow& row = namedErrorRow(which);
    const NamedErrorTexts filled = namedErrorTexts(which, details);
    const char* t[3];
    // These pointers refer into filled, which must therefore live until the error is raised.
    for (int i = 0; i < 3; ++i) t[i] = filled.present[i] ? filled.texts[i].c_str() : nullptr;
    if (row.kind == ErrorKind::internal) source->addErrorInfo(internalFaultInfo);
    // The first missing text decides the call, so two leading texts lead to
    // errorNumberWithStrWithStr. This relies on each call not returning.
    if (!t[0]) source->errorNumber(row.number);
    if (!t[1]) source->errorNumberWithStr(row.number, t[0]);
    if (!t[2]) source->errorNumberWithStrWithStr(row.number, t[0], t[1]);
    source->errorNumberWithStrWithStrWithStr(row.number, t[0], t[1], t[2]);
}

}  // namespace

void raiseNamed(const Object* source, NamedError which) { raiseRow(source, which, {}); }
void raiseNamed(const Object* source, NamedError which, const ErrorDetail& d1) { raiseRow(source, which, {&d1}); }
void raiseNamed(const Object* source, NamedError which, const ErrorDetail& d1, const ErrorDetail& d2) {
    raiseRow(source, which, {&d1, &d2});
}

// Callers without an object of their own raise through the record of Object.
void errNamed(NamedError which) { raiseNamed(Object::classRecord(), which); }
void errNamed(NamedError which, const ErrorDetail& d1) { raiseNamed(Object::classRecord(), which, d1); }
void errNamed(NamedError which, const ErrorDetail& d1, const ErrorDetail& d2) {
    raiseNamed(Object::classRecord(), which, d1, d2);
}

}  // namespace qel
