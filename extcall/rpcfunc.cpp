/*
 * Turns a local call into one message to a service on another host, and its reply into kept output
 * values or a raised error. A reply is matched to its call by a tag made from the function
 * object's address, while run notices carry another tag and wait for nothing. The library supplies
 * the alias and the link, so describe must have run before a call. Errors that mean the service is
 * gone pass through forgetDeadService before they are raised again.
 */
#include "extcall/rpcfunc.h"

#include <algorithm>

#include "expr/symfunccaller.h"
#include "extcall/netman.h"
#include "extcall/rpclib.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"
#include "runtime/owned.h"
#include "textio/comlink.h"
#include "values/container.h"
#include "values/netmsg.h"
#include "values/remotecodes.h"

namespace qel {

QEL_DEFINE_CLASS(RPCFunc, nullptr);

namespace {

// The low 32 bits of the address serve as the tag: an object at 0x7f0012345678 gets 0x12345678.
std::int32_t tagOf(const void* f) { return static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(f) & 0xffffffffu); }

// Run notices get no reply; a report of their failure carries a tag no wait takes (no
// object starts one byte past another), so it never stands in for the reply of a call.
std::int32_t noticeTag(const RPCFunc* f) { return tagOf(reinterpret_cast<const char*>(f) + 1); }

// The service's report as information lines, after the heading line.
void addReport(const std::string& heading, const RemoteErrorReport& report) {
    std::string text = report.text;
    // One final newline goes, so "bad\n" is shown as "bad"; the empty test comes first because
    // back() needs a character.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    errAddInfo(heading.c_str());
    errAddInfo(text.c_str());
    for (const std::string& line : report.info) errAddInfo(line.c_str());
}

}  // namespace

// Each caller is taken off the list before it is told to unbind, so the loop ends whether or not
// the node calls unbindCaller in return.
Object* RPCFunc::free() {
    calleeGone();
    clearResults();
    while (!callers_.empty()) {
        Object* caller = callers_.back();
        callers_.pop_back();
        if (auto* bound = dynamic_cast<SymFuncCaller*>(caller)) bound->unbindFromSymFunc();
    }
    return DepObject::free();
}

// The library is kept as a plain pointer. RPCLib frees its functions before the rest of itself, so
// the pointer still holds while they go.
RPCFunc* RPCFunc::describe(const RemoteFunctionInfo& info, RPCLib* library) {
    info_ = info;
    library_ = library;
    return this;
}

std::string RPCFunc::decoratedString() const {
    std::string text = std::string(library_->name() ? library_->name() : "") + "." + info_.name + "(";
    for (std::size_t i = 0; i < info_.inputs.size(); ++i) text += (i ? ", " : "") + info_.inputs[i].name;
    return text + (info_.inputs.empty() ? " )" : ")");
}

void RPCFunc::clearResults() {
    for (Container* value : results_)
        if (value) value->free();
    results_.clear();
}

RPCFunc* RPCFunc::timeout(std::int32_t seconds) {
    timeout_ = seconds;
    return this;
}

RPCFunc* RPCFunc::debugMode(bool flag) {
    debug_ = flag;
    return this;
}

// With two results, n = 2 reads results_[1], while 0 and 3 give nil; before the first call the
// list is empty and every n gives nil.
Container* RPCFunc::outputSignalAt(int n) const {
    return n >= 1 && n <= static_cast<int>(results_.size()) ? results_[n - 1] : nullptr;
}

void RPCFunc::executeWithArgs(Container** values, int count) {
    const auto freeValues = [&] {
        // Each slot is set to nil as its value is freed, so the error path can run this again
        // without freeing anything twice.
        for (int i = 0; i < count; ++i)
            if (values[i]) std::exchange(values[i], nullptr)->free();
    };
    // The old outputs go first, so a call that fails before its reply is read cannot leave those
    // of an earlier call to be taken for its own.
    clearResults();
    escGuard(
        [&] {
            // The count is checked inside the guard so that a mismatch frees the values too.
            if (count != numInputs())
                errNumberWithStrStrStr(640, std::to_string(numInputs()).c_str(), std::to_string(count).c_str(),
                                       " input arguments");
            ComLink* link = library_->serviceLink();
            // The order is part of the protocol: the alias, the debug flag as 16 bits, then the
            // inputs from first to last.
            Owned<NetMsg> call(NetMsg::new_()
                                   ->msgCode(info_.id)
                                   ->msgStatus(+RemoteStatus::noStatus)
                                   ->client(tagOf(this))
                                   ->appendText(library_->name())
                                   ->appendInt16(debug_ ? 1 : 0));
            for (int i = 0; i < count; ++i) call->appendValue(values[i]);
            freeValues();
            link->sendAMessage(call.get());
            // The link can be shared with other functions and libraries, so each call sets its own
            // time-out just before it waits.
            link->setTimeOut(timeout_);
            Owned<NetMsg> reply(link->receivedForWithID(tagOf(this)));
            // A missing reply raises 862, which isServiceGone accepts, so a call that outlasts its
            // time-out makes the library forget the service.
            if (!reply) errNumberWithStrStr(862, library_->name(), library_->hostName().c_str());
            decipherStatus(reply.get());
            // One entry is pushed for each declared output, nil included, so that positions keep
            // matching output numbers.
            for (int i = 0; i < numOutputs(); ++i) results_.push_back(reply->nextValue());
        },
        [&](int code) {
            freeValues();
            forgetDeadService(code);
            escRaise(code);
        });
}

// Acts on 855, 862 and 920 and ignores the rest: after 865, a failed user function, the service
// stays in use.
void RPCFunc::forgetDeadService(int code) {
    if (!RPCLib::isServiceGone(code)) return;
    const std::string line = std::string("Library, ") + (library_->name() ? library_->name() : "") + ", has terminated";
    errAddInfo(line.c_str());
    errAddInfo("Library will have to re-imported");
    library_->serviceDied();
}

// Takes the notice over at once, so it is freed on the quiet return without a link as well as
// after a failed send.
void RPCFunc::sendRunNotice(NetMsg* notice) {
    Owned<NetMsg> owned(notice);
    ComLink* link = library_->liveServiceLink();
    if (!link) return;
    escGuard([&] { link->sendAMessage(notice); },
             [&](int code) {
                 forgetDeadService(code);
                 escRaise(code);
             });
}

void RPCFunc::initPreRun() {
    // The turns are cleared before sending, so this happens even when the service has gone or the
    // send raises.
    clearTurns();
    sendRunNotice(NetMsg::new_()
                      ->msgCode(+RemoteCode::initPrerun)
                      ->msgStatus(+RemoteStatus::noStatus)
                      ->client(noticeTag(this))
                      ->appendText(library_->name())
                      ->appendInt32(info_.id));
}

void RPCFunc::postRun(std::int32_t code) {
    sendRunNotice(NetMsg::new_()
                      ->msgCode(+RemoteCode::postrun)
                      ->msgStatus(+RemoteStatus::noStatus)
                      ->client(noticeTag(this))
                      ->appendText(library_->name())
                      ->appendInt32(info_.id)
                      ->appendInt32(code));
}

// Returns for success alone. The other cases end in a raise, which does not come back, so they
// need no break and must add their information lines first.
void RPCFunc::decipherStatus(NetMsg* reply) const {
    const char* alias = library_->name();
    const char* host = library_->hostName().c_str();
    switch (reply->msgStatus()) {
    case +RemoteStatus::success: return;
    case +RemoteStatus::trappedError:
        addReport("Remote Error:", readErrorReport(reply, false));
        // 855 counts as a dead service and makes the library forget it; the 865 below leaves it in
        // use.
        if (reply->msgCode() == +RemoteCode::fatalError) errNumber(855);
        errNumberWithStrStr(865, alias, host);
    case +RemoteStatus::entrypointNotFound: errNumberWithStrStr(867, info_.name.c_str(), alias);
    case +RemoteStatus::entrypointFailed: {
        const RemoteErrorReport report = readErrorReport(reply, true);
        addReport("Remote User Function, " + report.functionName + ", reports error:", report);
        errNumberWithStrStr(865, alias, host);
    }
    case +RemoteStatus::debugTerminated: errNumber(871);
    default: errNamed(NamedError::unknownStatus);
    }
}

void RPCFunc::bindCaller(Object* caller) {
    // A node that binds twice is listed once and keeps its first place.
    if (std::find(callers_.begin(), callers_.end(), caller) == callers_.end()) callers_.push_back(caller);
}

void RPCFunc::unbindCaller(Object* caller) { std::erase(callers_, caller); }

Container* RPCFunc::callFromFormula(Object*, Container** area, int count) {
    // The call takes every argument over.
    std::vector<Container*> taken(static_cast<std::size_t>(count));
    // The swap leaves nil in the formula's area, so it keeps no pointer to a value that the call
    // frees.
    for (int i = 0; i < count; ++i) std::swap(taken[i], area[i]);
    executeWithArgs(taken.data(), count);
    Container* first = outputSignalAt(1);
    // The formula gets a copy because results_ still owns the original and frees it at the next
    // call.
    return first ? static_cast<Container*>(first->copy()) : nullptr;
}

}  // namespace qel
