#include "runtime/objectrecord.h"

#include "runtime/errors.h"
#include "runtime/namederrors.h"

namespace qel {

namespace {

// Only a start-up that left the ActiveX layer out reaches it.
void* refuseRecord() { errNamed(NamedError::objectValuesNeedActiveX); }

// Without hooks no record was ever made, so there is nothing to copy or free.
void noCopy(QDC*, const QDC*) {}
void noFree(QDC*) {}

constexpr ObjectRecordHooks none{refuseRecord, noCopy, noFree};

const ObjectRecordHooks* installed = nullptr;

}  // namespace

const ObjectRecordHooks* installObjectRecordHooks(const ObjectRecordHooks* hooks) {
    const ObjectRecordHooks* before = installed;
    installed = hooks;
    return before;
}

const ObjectRecordHooks& objectRecordHooks() { return installed ? *installed : none; }

}  // namespace qel
