/*
 * Moves containers into and out of registers under one ownership rule: a register holds one
 * counted reference, and whoever replaces it gives that reference back. Instructions read a
 * register through a temporary value object that holds a reference of its own, and hand results
 * back by detaching the container from such an object. The rest decodes operands from the
 * instruction words, namely subscripts and names, and finds the name space in which names are
 * looked up. Failures are raised in the name of PCode's class record.
 */
#include "engine/valueinstrsupport.h"

#include <cstdio>
#include <string>

#include "expr/namescope.h"
#include "model/nportdev.h"
#include "runtime/classrecord.h"
#include "runtime/kindcast.h"
#include "runtime/namederrors.h"
#include "runtime/qdccreate.h"
#include "runtime/qdcdesc.h"
#include "values/container.h"
#include "values/conutils.h"

namespace qel::valueinstr {

const Object* source() { return PCode::classRecord(); }

void release(QDC*& slot) {
    // The slot is cleared before the free, so anything reached from the free finds an empty
    // register and not a dying container.
    QDC* old = slot;
    slot = nullptr;
    qdcFree(old);
}

void put(QDC*& slot, QDC* taken) {
    // The slot takes over the caller's reference without adding one, so the caller must not free
    // it afterwards.
    release(slot);
    slot = taken;
}

void share(QDC*& slot, QDC* qdc) {
    // Without this test, sharing a register's own container would drop what may be its last
    // reference before retaining it.
    if (slot == qdc) return;
    release(slot);
    slot = qdc ? qdcRetain(qdc) : nullptr;
}

QDC* unshare(QDC*& slot) {
    // The copy is complete before put runs and releases the original.
    put(slot, qdcCopy(slot));
    return slot;
}

void raiseWrongKind(const QDC* qdc, const char* wanted) {
    const char* held = qdc ? qdcTypeName(qdc->vs) : "an empty register";
    raiseNamed(source(), NamedError::registerOfWrongKind, held ? held : "an unknown kind",
               std::string(" where ") + wanted + " belongs");
}

Elements elementsOf(QDC* qdc, std::int32_t elementKind, const char* wanted) {
    // The count may be 0. The data pointer is borrowed, so it is good only while the container
    // lives and keeps its storage.
    if (!qdc || !qdcIsArrayDesc(qdc->vs) || !qdc->vs->element || qdc->vs->element->kind != elementKind)
        raiseWrongKind(qdc, wanted);
    return {qdc->data, qdc->vs->curNumElements};
}

Owned<Container> borrow(QDC* qdc) {
    if (!qdc) return nullptr;
    // The value object frees a reference when it goes, so it is given one of its own. If no object
    // could be made, nobody owns that reference and it must be returned before raising.
    Owned<Container> value(Container::makeContainerWrapperFor(qdcRetain(qdc)));
    if (!value) {
        qdcFree(qdc);
        raiseNamed(source(), NamedError::noValueClassForRegister);
    }
    return value;
}

// The handle of a new value, the value object around it freed.
QDC* takeHandle(Container* taken) {
    if (!taken) return nullptr;
    Owned<Container> value(taken);
    QDC* handle = value->writableQdp();
    // Detaching the handle first keeps the value object's destructor from freeing what is being
    // returned.
    value->qdp(nullptr);
    return handle;
}

std::int32_t indexValue(QDC* qdc) {
    Owned<Container> value = borrow(qdc);
    if (!value) source()->errorNumberWithStr(400, "index");
    return value->longValue();
}

// The subscripts of one bracket from n dimension words at p; answers the word after.
const PCodeWord* readSlices(const PCodeWord* p, std::int32_t n, const VS* vs, RegisterFiles& regs,
                            SubArraySpec& spec) {
    // The subscript arrays of the spec are indexed by i, so the limit is checked before any is
    // written.
    if (n > QDC_MAX_DIMS) source()->errorNumberWithInt(433, QDC_MAX_DIMS);
    spec = SubArraySpec{};
    for (std::int32_t i = 0; i < n; ++i) {
        // The code word tells how many words follow: none for a whole dimension, one register for
        // an index, and for a range a register, a second code and perhaps another register. A
        // range open at the top and then an index take 3 + 2 = 5 words.
        const PCodeWord code = *p++;
        if (code == pcodetag::wholeDim) {
            spec.kind[i] = SUBSCRIPT_ALL;
        } else if (code == pcodetag::range) {
            spec.kind[i] = SUBSCRIPT_RANGE;
            spec.first[i] = indexValue(regs.qdcs[*p++]);
            if (*p++ == pcodetag::wholeDim) {
                if (!vs || vs->numDims < i + 1) {
                    char line[120];
                    std::snprintf(line, sizeof line, "Requested sub-array specifies %d dims, data has %d dims",
                                  static_cast<int>(i), static_cast<int>(vs ? vs->numDims : 0));
                    source()->addErrorInfo(line);
                    source()->errorNumber(432);
                }
                // The upper bound is inclusive: a dimension of size 10 ends at 9.
                spec.last[i] = vs->dimSizes[i] - 1;
            } else {
                spec.last[i] = indexValue(regs.qdcs[*p++]);
            }
        } else {
            spec.kind[i] = SUBSCRIPT_INDEX;
            spec.first[i] = indexValue(regs.qdcs[*p++]);
        }
        spec.numDims = static_cast<std::int16_t>(i + 1);
    }
    return p;
}

NameScope* nameScopeOf(Object* current) {
    auto* device = kindCast<NPortDevice>(current);
    if (!device) return asNameScope(current);
    // A device is searched through its context first and stands in as its own scope only if the
    // context has none.
    if (auto* scope = asNameScope(device->context())) return scope;
    return asNameScope(device);
}

std::string wordText(const PCodeWord* lengthWord) {
    std::string text;
    text.reserve(static_cast<std::size_t>(*lengthWord));
    // Characters start at index 1, after the length: the words 2, 'o', 'k' give "ok".
    for (PCodeWord i = 1; i <= *lengthWord; ++i) text += static_cast<char>(lengthWord[i]);
    return text;
}

}  // namespace qel::valueinstr
