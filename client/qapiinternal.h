#pragma once

// The records behind libqapi's handles and the helpers its parts share. The library
// speaks the remote-call format through the environment's message and link classes,
// started once inside the library on first use; every entry point runs its body
// guarded, so a raised error becomes the recorded error and never crosses into C.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/qapi.h"
#include "runtime/owned.h"
#include "textio/comlink.h"

struct QrpcService {
    std::string host;
    std::string display;
    std::string geometry;
    qel::Owned<qel::ComLink> link;
    long flags = QRPC_SLEEPING_WAIT;
    double timeout = 0;
    long serverVersion = 0;
};

struct QrpcFunction {
    std::string name;
    std::int32_t id = 0;
    std::vector<long> inputTypes, inputShapes, outputTypes, outputShapes;
    std::vector<std::string> inputNames, outputNames, description;
    QrpcLibrary* library = nullptr;
};

struct QrpcLibrary {
    QrpcService* service = nullptr;
    std::string path;
    std::string alias;
    std::vector<std::unique_ptr<QrpcFunction>> functions;
    long mode = QRPC_MODE_NORMAL;
};

namespace qel::qapi {

// Starts the runtime the first time, then runs body guarded: 0, or the number of the
// error it raised, which becomes the current error.
template <class Body>
long guarded(Body&& body);
long runGuarded(void (*call)(void*), void* context);

template <class Body>
long guarded(Body&& body) {
    return runGuarded([](void* c) { (*static_cast<Body*>(c))(); }, &body);
}

// Raises error n with up to three texts, as the current error will show it.
[[noreturn]] void fail(int n, const char* a = nullptr, const char* b = nullptr, const char* c = nullptr);

// The tag a handle's requests carry: the low 32 bits of its address.
std::int32_t tagOf(const void* handle);

NetMsg* newRequest(std::int32_t code, std::int32_t tag);

// The reply to a request of that tag within the link's time-out; 862 naming what and
// host when none came (a reply for another request stays queued for its own wait).
NetMsg* replyFor(ComLink* link, std::int32_t tag, const char* what, const std::string& host);

// Raises the error a reply's status stands for; success does nothing. The message is
// read from the start of its payload.
void statusToError(NetMsg* reply, const char* service, const std::string& host);

// The service table; a service not in it is 405.
void registerService(QrpcService* service);
void unregisterService(QrpcService* service);
const std::vector<QrpcService*>& services();

}  // namespace qel::qapi
