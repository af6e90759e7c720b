// Fuzz target of the wire decoder: the first byte gives the header's byte order and
// floating-point format, the rest is the payload of a remote-call message holding one
// value. It is read as a value and, for kinds without a value class, by the plain
// functions on a bare handle. Bad input may raise numbered errors; it must never crash,
// hang, leak or read past the payload. A value read without error travels again, and the
// bytes it then makes must read back to the same bytes.

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/quietruntime.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/qdcdesc.h"
#include "runtime/qdchandle.h"
#include "values/container.h"
#include "values/conutilswire.h"
#include "values/netmsg.h"

namespace qel {
namespace {

using Bytes = std::vector<std::uint8_t>;

NetMsg* received(const std::uint8_t* payload, std::size_t size, std::uint8_t flags) {
    unsigned char header[NetMsg::headerSize] = {1, static_cast<unsigned char>((flags >> 1) & 1),
                                                static_cast<unsigned char>(flags & 1)};
    const std::int32_t version = NetMsg::currentVersion;
    std::memcpy(header + 20, &version, sizeof version);
    if (flags & 1) std::reverse(header + 20, header + 24);
    return NetMsg::new_()->takeReceived(header, payload, static_cast<std::int32_t>(size));
}

// The value's tree and data read by the plain functions; nothing when reading raised.
QDC* readBare(NetMsg* in) {
    QDC* result = nullptr;
    escGuard([&] {
        if (in->nextInt32() != 1) return;
        result = conDeserializeHandle(in);
    }, [](int) { errClear(); });
    return result;
}

Bytes sent(const QDC* qdc) {
    Owned<NetMsg> out(NetMsg::new_());
    out->appendInt32(1);
    conSerializeType(out.get(), qdc->vs);
    conSerializeData(out.get(), qdc->data, qdc->vs);
    return Bytes(out->rawBits() + NetMsg::headerSize, out->rawBits() + NetMsg::headerSize + out->payloadLength());
}

}  // namespace
}  // namespace qel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qel;
    startQuietRuntime();
    if (size < 1 || size > (1u << 20)) return 0;
    {
        Owned<NetMsg> in(received(data + 1, size - 1, data[0]));
        escGuard([&] { Owned<Container> value(in->nextValue()); }, [](int) { errClear(); });
    }
    Owned<NetMsg> in(received(data + 1, size - 1, data[0]));
    QdcPtr first(readBare(in.get()));
    if (!first) return 0;
    Bytes once;
    bool sendable = true;
    escGuard([&] { once = sent(first.get()); }, [&](int) {
        errClear();
        sendable = false;
    });
    if (!sendable) return 0;
    Owned<NetMsg> again(received(once.data(), once.size(), 0));
    QdcPtr second(readBare(again.get()));
    if (!second || sent(second.get()) != once) std::abort();
    return 0;
}
