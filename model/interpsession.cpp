#include "model/interpsession.h"

#include "runtime/errors.h"
#include "values/record.h"
#include "values/runsession.h"

namespace qel {

namespace {

Record*& recordSlot() {
    static Record* record = nullptr;
    return record;
}

}  // namespace

void InterpSession::reset() {
    *this = InterpSession{};
    forgetLastErrorRecord();
}

constinit InterpSession theInterpSession;

Record* lastErrorRecord() { return recordSlot(); }

void noteLastErrorRecord(int number, const char* title, const char* type) {
    forgetLastErrorRecord();
    recordSlot() = Record::buildErrorRecord(number, errorState.errorMessageBuffer, errorState.errorInfo, title, type);
    // The values below the model read it through the run's session: errorInfo() copies it.
    runSession().trappedError = recordSlot();
}

void forgetLastErrorRecord() {
    Record*& record = recordSlot();
    // A session put in force for a call may have noted it, or the process's own.
    for (RunSession* session : {&runSession(), &processSession()})
        if (record && session->trappedError == record) session->trappedError = nullptr;
    if (record) record->free();
    record = nullptr;
}

}  // namespace qel
