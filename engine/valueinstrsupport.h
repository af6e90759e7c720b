#pragma once

// What the value instructions share: register slots, the one-compare kind checks of the
// typed instructions, and borrowing a register's container as a value object.

#include <cstdint>
#include <string>

#include "engine/pcode.h"
#include "runtime/owned.h"
#include "runtime/qdc.h"

struct SubArraySpec;

namespace qel {

class Container;
class NameScope;
class Object;

namespace valueinstr {

// The name errors are raised in; the engine's recovery names the current object.
const Object* source();

inline QDC*& slot(RegisterFiles& regs, PCodeWord reg) { return regs.qdcs[reg]; }

// Drops the register's reference and leaves it empty.
void release(QDC*& slot);
// Puts a new container (taken) into an empty or released register.
void put(QDC*& slot, QDC* taken);
// The register shares the container.
void share(QDC*& slot, QDC* qdc);

// Raises 999 naming what the register holds and the kind the instruction needs.
[[noreturn]] void raiseWrongKind(const QDC* qdc, const char* wanted);

// The value of a scalar of the kind, read or written in place; anything else raises.
inline double& realOf(QDC* qdc) {
    if (!qdc || qdc->vs->kind != QEL_DOUBLE) [[unlikely]]
        raiseWrongKind(qdc, "Real");
    return *static_cast<double*>(qdc->data);
}
inline std::int32_t& intOf(QDC* qdc) {
    if (!qdc || qdc->vs->kind != QEL_LONG) [[unlikely]]
        raiseWrongKind(qdc, "Int32");
    return *static_cast<std::int32_t*>(qdc->data);
}
inline double* complexOf(QDC* qdc) {
    if (!qdc || qdc->vs->kind != QEL_COMPLEX) [[unlikely]]
        raiseWrongKind(qdc, "Complex");
    return static_cast<double*>(qdc->data);
}
inline double* pcomplexOf(QDC* qdc) {
    if (!qdc || qdc->vs->kind != QEL_PCOMPLEX) [[unlikely]]
        raiseWrongKind(qdc, "PComplex");
    return static_cast<double*>(qdc->data);
}

// A destination of the kind, written in place when the register is its only holder; a
// shared one is copied into the register first, so the other holders keep their value.
QDC* unshare(QDC*& slot);
inline double& realDest(QDC*& slot) {
    QDC* qdc = slot;
    if (!qdc || qdc->vs->kind != QEL_DOUBLE) [[unlikely]]
        raiseWrongKind(qdc, "Real");
    if (qdc->refCount != 1) [[unlikely]]
        qdc = unshare(slot);
    return *static_cast<double*>(qdc->data);
}
inline std::int32_t& intDest(QDC*& slot) {
    QDC* qdc = slot;
    if (!qdc || qdc->vs->kind != QEL_LONG) [[unlikely]]
        raiseWrongKind(qdc, "Int32");
    if (qdc->refCount != 1) [[unlikely]]
        qdc = unshare(slot);
    return *static_cast<std::int32_t*>(qdc->data);
}
inline double* complexDest(QDC*& slot) {
    complexOf(slot);
    return static_cast<double*>((slot->refCount != 1 ? unshare(slot) : slot)->data);
}
inline double* pcomplexDest(QDC*& slot) {
    pcomplexOf(slot);
    return static_cast<double*>((slot->refCount != 1 ? unshare(slot) : slot)->data);
}

// The elements of an array (any number of dimensions), waveform or spectrum of the
// element kind; anything else raises.
struct Elements {
    void* data;
    std::int32_t count;
};
Elements elementsOf(QDC* qdc, std::int32_t elementKind, const char* wanted);

// A value object over the register's container that leaves the register's reference
// alone; nil for an empty register.
Owned<Container> borrow(QDC* qdc);

// The handle of a new value (taken), the value object around it freed.
QDC* takeHandle(Container* taken);
// The index a register holds, as a formula reads it.
std::int32_t indexValue(QDC* qdc);
// The subscripts of one bracket from n dimension words at p, for a value laid out by
// vs (nil when unknown); answers the word after them.
const PCodeWord* readSlices(const PCodeWord* p, std::int32_t n, const VS* vs, RegisterFiles& regs,
                            SubArraySpec& spec);

// The name space of the current object's context; a current object that is not on a
// work area but is a name space itself answers itself.
NameScope* nameScopeOf(Object* current);

// The text of a zero-terminated character list in the words: a length, then one word a
// character.
std::string wordText(const PCodeWord* lengthWord);

}  // namespace valueinstr
}  // namespace qel
