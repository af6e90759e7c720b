/*
 * Imports the functions of a program file through a service on another host and keeps a local
 * RPCFunc for each. The import gets the service from NetMan, asks it to describe the library and
 * builds the functions from the reply; settings and run notices are then handed down to them. The
 * flag inUse_ marks this library's share of the service, and liveServiceLink gives no link without
 * it. A share ends either by telling NetMan or, when the link is dead, by dropping the service.
 */
#include "extcall/rpclib.h"

#include <strings.h>

#include "expr/namescope.h"
#include "extcall/netman.h"
#include "extcall/rpcfunc.h"
#include "model/namespace.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "textio/comlink.h"
#include "values/netmsg.h"
#include "values/remotecodes.h"

namespace qel {

QEL_DEFINE_CLASS(RPCLib, nullptr);

// The functions go first because they point back to this library, and the share ends before the
// base class is freed because endUse needs the name.
Object* RPCLib::free() {
    freeFunctions();
    endUse();
    return Library::free();
}

RPCLib* RPCLib::hostName(const std::string& host) {
    host_ = host;
    return this;
}

RPCLib* RPCLib::serviceName(const std::string& path) {
    service_ = path;
    return this;
}

RPCLib* RPCLib::displayServer(const std::string& display) {
    display_ = display;
    return this;
}

RPCLib* RPCLib::geometry(const std::string& geometry) {
    geometry_ = geometry;
    return this;
}

// Stores the value only; functions already made keep theirs until propagateTimeouts runs, whereas
// debugMode hands its flag on at once.
RPCLib* RPCLib::timeout(std::int32_t seconds) {
    timeout_ = seconds;
    return this;
}

void RPCLib::propagateTimeouts() {
    for (RPCFunc* f : functions_) f->timeout(timeout_);
}

void RPCLib::debugMode(bool flag) {
    debug_ = flag;
    propagateDebugMode();
}

void RPCLib::propagateDebugMode() {
    for (RPCFunc* f : functions_) f->debugMode(debug_);
}

void RPCLib::initPreRun() {
    for (RPCFunc* f : functions_) f->initPreRun();
}

void RPCLib::postRun(bool endedInError) {
    for (RPCFunc* f : functions_) f->postRun(endedInError ? 1 : 0);
}

void RPCLib::freeFunctions() {
    for (RPCFunc* f : functions_) f->free();
    functions_.clear();
}

void RPCLib::endUse() {
    if (!inUse_) return;
    // Cleared before NetMan is told, so a second call does nothing even if this one fails.
    inUse_ = false;
    // Going away must not raise: a service that can no longer hear of it is forgotten.
    escGuard([&] { NetMan::doneWithService(host_, name() ? name() : ""); }, [](int) { errClear(); });
}

ComLink* RPCLib::serviceLink() const {
    ComLink* link = liveServiceLink();
    if (!link) errNumberWithStrStr(862, name() ? name() : "", host_.c_str());
    return link;
}

// The link is looked up afresh each time instead of being kept, so a service that NetMan has
// dropped since gives nil and not a stale pointer.
ComLink* RPCLib::liveServiceLink() const {
    Resource* r = inUse_ ? NetMan::checkForServiceAt(host_, name() ? name() : "") : nullptr;
    return r ? r->link.get() : nullptr;
}

void RPCLib::serviceDied() {
    // Asks NetMan directly, not through liveServiceLink, because an import can fail before inUse_
    // is set.
    if (Resource* r = NetMan::checkForServiceAt(host_, name() ? name() : "")) NetMan::removeResource(r->link.get());
    inUse_ = false;
}

// The old functions and share are given up before the new service is asked for, so a failed import
// leaves the library without its former functions. A nil path imports the file named before.
void RPCLib::importFromFile(const char* servicePath) {
    freeFunctions();
    endUse();
    if (servicePath) service_ = servicePath;
    const std::string alias = name() ? name() : "";
    NetMan::timeout(timeout_);
    escGuard(
        [&] {
            NetMan::getServiceAt(host_, service_, alias, display_, geometry_);
            // Set as soon as the service is obtained, since serviceLink on the next line needs it.
            // If a later step fails with the service still alive, the flag stays and endUse gives
            // the share back.
            inUse_ = true;
            ComLink* link = serviceLink();
            // This object's own address is the tag, as for calls, so the wait below takes the
            // reply to this query.
            const auto tag = static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(this) & 0xffffffffu);
            link->sendAMessage(Owned<NetMsg>(NetMsg::new_()
                                                 ->msgCode(+RemoteCode::queryLibrary)
                                                 ->msgStatus(+RemoteStatus::noStatus)
                                                 ->client(tag)
                                                 ->appendText(alias.c_str()))
                                   .get());
            link->setTimeOut(timeout_);
            Owned<NetMsg> reply(link->receivedForWithID(tag));
            if (!reply) errNumberWithStrStr(862, alias.c_str(), host_.c_str());
            NetMan::decipherStatus(reply.get(), alias, host_);
            for (const RemoteFunctionInfo& info : readLibraryDescription(reply.get()))
                functions_.push_back(static_cast<RPCFunc*>(RPCFunc::new_())->describe(info, this));
        },
        [&](int code) {
            // Other errors, such as a file the service could not load, leave the service alone.
            if (isServiceGone(code)) {
                const std::string line = "Import of Library, " + alias + ", failed";
                errAddInfo(line.c_str());
                serviceDied();
            }
            escRaise(code);
        });
    // New functions start with 60 seconds and no debugger, so a library set to 120 must pass that
    // on after the import.
    propagateTimeouts();
    propagateDebugMode();
    if (!functions_.empty()) {
        NameSpace* names = createNameSpace();
        for (RPCFunc* f : functions_) names->addNameValueType(f->name(), f, NS_USER_FUNCTION);
    }
    // Reached only after a successful import, because the error handler raises again.
    fileName(service_.c_str());
}

// Case is ignored in both, so "/lib/A" and "/LIB/a" match; a nil argument gives false before any
// comparison.
bool RPCLib::isLibrarySame(const char* path, const char* host) const {
    return path && host && ::strcasecmp(path, service_.c_str()) == 0 && ::strcasecmp(host, host_.c_str()) == 0 &&
           inUse_ && NetMan::checkForServiceAt(host_, name() ? name() : "");
}

Object* RPCLib::callableNamed(const char* text) const {
    // When two names differ only in case, the function reported first is found.
    for (RPCFunc* f : functions_)
        if (text && ::strcasecmp(f->name(), text) == 0) return f;
    return nullptr;
}

void RPCLib::eachFunctionName(const std::function<void(const char*)>& each) const {
    for (const auto* f : functions_) each(f->name());
}

}  // namespace qel
