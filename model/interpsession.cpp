#include "model/interpsession.h"

#include "runtime/errors.h"
#include "values/record.h"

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
}

void forgetLastErrorRecord() {
    Record*& record = recordSlot();
    if (record) record->free();
    record = nullptr;
}

}  // namespace qel
