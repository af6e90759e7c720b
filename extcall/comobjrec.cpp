/*
 * Creates, copies and frees the COM object record that hangs on a QDC's data pointer.
 * comObjInstallHooks() hands these three functions to the runtime as one set of hooks.
 */
#include "extcall/comobjrec.h"

#include <cstring>

#include "runtime/objectrecord.h"
#include "runtime/scmemory.h"

namespace {

ComObjRec* recordOf(const QDC* qdc) { return qdc ? static_cast<ComObjRec*>(qdc->data) : nullptr; }

}  // namespace

ComObjRec* comObjNew(void) {
    auto* rec = static_cast<ComObjRec*>(qel::sc_calloc(1, sizeof(ComObjRec)));
    // The rest of the record starts zeroed; only the declared kind needs a value of its own.
    rec->declaredObjectKind = COM_DECLARED_ANY;
    return rec;
}

void comObjCopyData(QDC* dst, const QDC* src) {
    ComObjRec* to = recordOf(dst);
    const ComObjRec* from = recordOf(src);
    // A copy onto itself must stop here, or it would wipe its own declaration.
    if (!to || !from || to == from) return;
    // The declaration belongs to each QDC and is reset, not copied; only the object's identity and
    // interface pointers are taken over.
    qel::sc_free(to->declaredObjectType);
    to->declaredObjectType = nullptr;
    to->isDeclared = 0;
    to->declaredObjectKind = COM_DECLARED_ANY;
    to->eventsEnabled = 0;
    to->objectKind = from->objectKind;
    to->targetNPort = from->targetNPort;
    std::memcpy(to->clsid, from->clsid, sizeof to->clsid);
    std::memcpy(to->iid, from->iid, sizeof to->iid);
    to->iUnknown = from->iUnknown;
    to->iDispatch = from->iDispatch;
}

void comObjFreeData(QDC* qdc) {
    ComObjRec* rec = recordOf(qdc);
    if (!rec) return;
    qel::sc_free(rec->declaredObjectType);
    qel::sc_free(rec);
    // With the pointer cleared, a second call finds no record and returns.
    qdc->data = nullptr;
}

void comObjInstallHooks(void) {
    // Static, because the hooks are passed by address.
    static constexpr qel::ObjectRecordHooks hooks{[]() -> void* { return comObjNew(); }, comObjCopyData,
                                                  comObjFreeData};
    qel::installObjectRecordHooks(&hooks);
}
