// Fuzz target of the instrument library's VXI mainframe client: the input is everything a
// mainframe answers, lines and unasked events mixed, sent at once. The link is opened (its
// first answer the instrument's record), then reads registers, writes, reads a message,
// polls and takes interrupts. Nothing may crash, hang or take more than was asked for;
// every call answers 0 or an error number.

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tarq/link.h"
#include "tarq/vxilink.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qel::tq;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) std::abort();
    // Within a socket's buffer, so one write never waits for the link.
    const std::size_t sent = std::min<std::size_t>(size, 32768);
    if (sent && ::write(ends[1], data, sent) != static_cast<ssize_t>(sent)) std::abort();
    ::shutdown(ends[1], SHUT_WR);
    std::unique_ptr<Link> link;
    if (VxiLink::open(ends[0], 24, false, link) == 0) {
        link->setTimeout(20);
        std::uint32_t values[8] = {};
        link->busMove(false, 16, 0, 16, true, 8, values);
        link->busMove(false, 0, 0, 32, false, 2, values);
        link->busMove(true, 16, 0, 8, true, 3, values);
        char buffer[16];
        std::int32_t reason = 0, actual = -1;
        link->read(buffer, sizeof buffer, reason, actual);
        if (actual < 0 || actual > static_cast<std::int32_t>(sizeof buffer)) std::abort();
        std::uint8_t status = 0;
        link->readStb(status);
        bool requested = false;
        link->serviceRequest(requested);
        std::vector<std::pair<std::int32_t, std::int32_t>> interrupts;
        link->takeInterrupts(interrupts);
        tq_rminfo info{};
        link->rmInfo(25, info);
    } else {
        ::close(ends[0]);
    }
    ::close(ends[1]);
    return 0;
}
