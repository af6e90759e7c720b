/*
 * Asks the port mapper on a host, over TCP, for the port of its VXI-11 core service, with one
 * deadline covering both the connection and the call.
 */
#include "tarq/portmapper.h"

#include <rpc/rpc.h>
// after rpc.h, which it needs
#include <rpc/pmap_prot.h>

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "tarq/rpcchannel.h"
#include "tarq/tarq.h"
#include "tarq/waiting.h"
#include "vxi11.h"

namespace qel::tq {

namespace {

constexpr std::uint16_t standardPort = 111;

// A setting that is empty, zero, above 65535 or not wholly a number, such as "12x", gives the
// standard port.
std::uint16_t mapperPort() {
    const char* given = std::getenv("QEL_TARQ_PORTMAPPER");
    unsigned value = 0;
    if (!given || !*given) return standardPort;
    const char* last = given + std::strlen(given);
    const auto [end, error] = std::from_chars(given, last, value);
    return error == std::errc() && end == last && value > 0 && value <= 65535 ? static_cast<std::uint16_t>(value) : standardPort;
}

}  // namespace

int askCorePort(const std::string& host, const Deadline& deadline, std::uint16_t& port) {
    RpcChannel mapper(1024);
    if (const int e = mapper.connect(host, mapperPort(), deadline)) return e;
    pmap asked{DEVICE_CORE, DEVICE_CORE_VERSION, IPPROTO_TCP, 0};
    if (const int e = mapper.call(PMAPPROG, PMAPVERS, PMAPPROC_GETPORT, encodeAs<pmap, xdr_pmap>, &asked, nullptr,
                                  0, deadline))
        return e;
    u_long answer = 0;
    // The answer is wider than a port, so its range is checked before it is narrowed. A 0 means
    // the service is not registered, and port is written only on success.
    if (!xdr_u_long(mapper.reply(), &answer) || answer > 65535) return TQ_EIO;
    if (answer == 0) return TQ_ENOTFOUND;
    port = static_cast<std::uint16_t>(answer);
    return 0;
}

}  // namespace qel::tq
