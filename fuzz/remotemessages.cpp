// Fuzz target of the remote-call link: the input is the byte stream a peer sends, read
// message after message as a link reads a connection, and each message's payload read
// as its code and status say. Bad input may raise numbered errors and close the link;
// it must never crash, hang, leak or read past a message. A library description read
// without error is written again and must read back the same.

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "textio/comlink.h"
#include "textio/remotereplies.h"
#include "runtime/quietruntime.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "textio/fdchannel.h"
#include "values/container.h"
#include "values/netmsg.h"
#include "values/remotecodes.h"

namespace qel {
namespace {

void readDescriptionTwice(NetMsg* msg) {
    const auto functions = readLibraryDescription(msg);
    Owned<NetMsg> out(NetMsg::new_());
    appendLibraryDescription(out.get(), functions);
    unsigned char header[NetMsg::headerSize] = {1, 0, 0};
    const std::int32_t version = NetMsg::currentVersion;
    std::memcpy(header + 20, &version, 4);
    Owned<NetMsg> back(NetMsg::new_()->takeReceived(header, out->rawBits() + NetMsg::headerSize, out->payloadLength()));
    if (readLibraryDescription(back.get()) != functions) std::abort();
}

void readPayload(NetMsg* msg) {
    const std::int32_t code = msg->msgCode(), status = msg->msgStatus();
    if (status == +RemoteStatus::trappedError || status == +RemoteStatus::entrypointFailed) {
        readErrorReport(msg, status == +RemoteStatus::entrypointFailed);
        return;
    }
    switch (code) {
    case +RemoteCode::findAndStartService: msg->nextInt16(); return;
    case +RemoteCode::authentication:
    case +RemoteCode::loadLibrary:
    case +RemoteCode::displayParameters:
        readText(msg);
        readText(msg);
        return;
    case +RemoteCode::queryAll:
    case +RemoteCode::queryLibrary:
        if (status == +RemoteStatus::success) readDescriptionTwice(msg);
        else readText(msg);
        return;
    case +RemoteCode::initPrerun:
    case +RemoteCode::postrun:
        readText(msg);
        msg->nextInt32();
        return;
    default:
        if (code < 0) return;
        // A call: alias, debug flag, then values up to the end of the message.
        readText(msg);
        msg->nextInt16();
        while (msg->remaining() > 0) Owned<Container> value(msg->nextValue());
    }
}

}  // namespace
}  // namespace qel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qel;
    startQuietRuntime();
    if (size > (64u << 10)) return 0;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0) std::abort();
    const int room = 1 << 20;
    ::setsockopt(ends[0], SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    if (size > 0 && ::write(ends[0], data, size) != static_cast<ssize_t>(size)) std::abort();
    ::close(ends[0]);
    Owned<ComLink> link(ComLink::new_()->peer(FdChannel::new_()->descriptors(ends[1], -1)));
    link->maxPayload(1 << 16)->stallLimit(0.01)->setTimeOut(0.001);
    bool more = true;
    while (more) {
        escGuard(
            [&] {
                Owned<NetMsg> msg(link->receive());
                if (!msg) {
                    more = false;
                    return;
                }
                escGuard([&] { readPayload(msg.get()); }, [](int) { errClear(); });
            },
            [&](int) {
                errClear();
                more = false;
            });
    }
    return 0;
}
