// Calls: the inputs go out as values of a call message tagged with the function's
// record; the outputs come back as new containers the caller frees.

#include "client/qapiinternal.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/namederrors.h"
#include "runtime/qdchandle.h"
#include "runtime/scmemory.h"
#include "values/conutilswire.h"
#include "values/netmsg.h"
#include "values/remotecodes.h"

namespace qel::qapi {

namespace {

// Seconds a poll waits for results.
constexpr double pollWait = 0.1;

// A missing input or one of kind 8 travels as the version number 1 and the type byte 8, with no
// data after it. Any other container sends version, type and data in that order, which
// nextContainer expects of results too.
void appendContainer(NetMsg* msg, const QDC* qdc) {
    if (!qdc || qdcType(qdc) == 8) {
        msg->appendInt32(1)->appendByte(8);
        return;
    }
    msg->appendInt32(1);
    conSerializeType(msg, qdc->vs);
    conSerializeData(msg, qdc->data, qdc->vs);
}

QDC* nextContainer(NetMsg* msg) {
    // The version must be read first even though it is only checked, because the type and data
    // follow it in the message.
    if (msg->nextInt32() != 1) errNamed(NamedError::netMsgVersionTooOld);
    return conDeserializeHandle(msg);
}

// Sends one value per declared input, so a non-null inputs array must hold at least
// inputNames.size() entries. A null array sends the empty value for each of them.
void sendCall(QrpcFunction* f, QDC** inputs) {
    QrpcLibrary* library = f->library;
    QrpcService* service = library->service;
    Owned<NetMsg> msg(newRequest(f->id, tagOf(f)));
    msg->appendText(library->alias.c_str());
    // The mode word exists only for services that startService marked as 32; one marked 31 gets
    // the inputs right after the alias. Any mode but QRPC_MODE_NORMAL is sent as 1.
    if (service->serverVersion > 31) msg->appendInt16(library->mode != QRPC_MODE_NORMAL ? 1 : 0);
    for (std::size_t i = 0; i < f->inputNames.size(); ++i) appendContainer(msg.get(), inputs ? inputs[i] : nullptr);
    service->link->sendAMessage(msg.get());
}

QDC** receiveResults(QrpcFunction* f, bool polling) {
    QrpcService* service = f->library->service;
    ComLink* link = service->link.get();
    link->setTimeOut(polling ? pollWait : service->timeout);
    Owned<NetMsg> reply;
    // The wait may raise, so the handler puts the service's own time-out back before passing the
    // error on. Otherwise a poll would leave its 0.1 seconds on the link.
    escGuard([&] { reply.reset(link->receivedForWithID(tagOf(f))); },
             [&](int code) {
                 link->setTimeOut(service->timeout);
                 escRaise(code);
             });
    link->setTimeOut(service->timeout);
    if (!reply) {
        if (polling) fail(870);
        fail(862, f->library->path.c_str(), service->host.c_str());
    }
    statusToError(reply.get(), f->name.c_str(), service->host);
    const std::size_t n = f->outputNames.size();
    // At least one slot is allocated, so a function without outputs still answers a non-null array
    // and null keeps meaning failure.
    QDC** outputs = static_cast<QDC**>(qelMalloc(std::max<std::size_t>(n, 1) * sizeof(QDC*)));
    // The slots are nulled first so that the handler below never meets an unset pointer when a
    // later container fails to read.
    for (std::size_t i = 0; i < n; ++i) outputs[i] = nullptr;
    escGuard([&] {
        for (std::size_t i = 0; i < n; ++i) outputs[i] = nextContainer(reply.get());
    },
             [&](int code) {
                 for (std::size_t i = 0; i < n; ++i) qdcFree(outputs[i]);
                 qelFree(outputs);
                 escRaise(code);
             });
    return outputs;
}

}  // namespace

}  // namespace qel::qapi

using namespace qel;
using namespace qel::qapi;

extern "C" {

long qrpcCall(QrpcFunction* function, QDC** inputs) {
    return guarded([&] {
        if (!function) fail(630, "No function given");
        sendCall(function, inputs);
    });
}

QDC** qrpcReceive(QrpcFunction* function, long flags) {
    QDC** outputs = nullptr;
    guarded([&] {
        if (!function) fail(630, "No function given");
        outputs = receiveResults(function, (flags & QRPC_POLL) != 0);
    });
    return outputs;
}

QDC** qrpcCallAndReceive(QrpcFunction* function, QDC** inputs) {
    // A nonzero answer means nothing can be awaited, so the error of the call stays the current
    // one.
    if (qrpcCall(function, inputs)) return nullptr;
    return qrpcReceive(function, 0);
}

}  // extern "C"
