// The lock rules the drivers of the instrument I/O library's units share.

#include <string>

#include "instio/iodriver.h"
#include "instio/tarqfunctions.h"

namespace qel {

void IODriver::tarqCapture(const char* interface) {
    if (tarq().tq_lock(eid()) != 0) errorNumberWithStrWithStr(814, interface, name());
    captured_ = true;
}

void IODriver::tarqSurrender() {
    // Uses session_ and not eid(), which may open a session, as TcpTarq's does; releasing must not
    // connect anew.
    if (captured_ && session_ > 0) tarq().tq_unlock(session_);
    captured_ = false;
}

void IODriver::tarqLock(const char* interface) {
    if (tarq().tq_lock(eid()) != 0) errorNumberWithStrWithStr(814, interface, name());
    ++lockCount_;
}

int IODriver::tarqUnlock(const char* interface) {
    if (lockCount_ <= 0) {
        addErrorInfo((std::string(interface) + "was not locked prior to unlock").c_str());
        errorNumber(811);
    }
    // The count drops before the library is asked, so a failing unlock still uses up one lock; the
    // caller gets the library's status.
    --lockCount_;
    return tarq().tq_unlock(eid());
}

void IODriver::tarqCleanupLocks() {
    // Gives back one library lock per counted lock; without a session the count just runs down to
    // 0.
    for (; lockCount_ > 0; --lockCount_)
        if (session_ > 0) tarq().tq_unlock(session_);
}

}  // namespace qel
