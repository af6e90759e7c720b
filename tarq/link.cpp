#include "tarq/link.h"

#include "tarq/tarq.h"

namespace qel::tq {

int Link::setTimeout(std::int32_t milliseconds) {
    timeout_ = milliseconds > 0 ? milliseconds : 0;
    return 0;
}

int Link::setTerm(std::int32_t term) {
    if (term < -1 || term > 255) return TQ_EPARAM;
    term_ = term;
    return 0;
}

int Link::enableServiceRequests(bool) { return 0; }

int Link::serviceRequest(bool& requested) {
    constexpr std::int32_t requestSrq = 2;
    std::int32_t value = 0;
    const int error = busStatus(requestSrq, value);
    requested = error == 0 && value != 0 && !srqLine_;
    srqLine_ = error == 0 && value != 0;
    return error;
}

int Link::clear() { return TQ_ENOTSUPPORTED; }
int Link::lock() { return TQ_ENOTSUPPORTED; }
int Link::unlock() { return TQ_ENOTSUPPORTED; }
int Link::flush(std::int32_t) { return TQ_ENOTSUPPORTED; }
int Link::trigger() { return TQ_ENOTSUPPORTED; }
int Link::remote() { return TQ_ENOTSUPPORTED; }
int Link::local() { return TQ_ENOTSUPPORTED; }
int Link::readStb(std::uint8_t&) { return TQ_ENOTSUPPORTED; }
int Link::sendCommand(const std::uint8_t*, std::int32_t) { return TQ_ENOTSUPPORTED; }
int Link::atn(bool) { return TQ_ENOTSUPPORTED; }
int Link::ren(bool) { return TQ_ENOTSUPPORTED; }
int Link::passControl(std::int32_t) { return TQ_ENOTSUPPORTED; }
int Link::busStatus(std::int32_t, std::int32_t&) { return TQ_ENOTSUPPORTED; }
int Link::serialControl(std::int32_t, std::int32_t) { return TQ_ENOTSUPPORTED; }
int Link::serialStatus(std::int32_t, std::int32_t&) { return TQ_ENOTSUPPORTED; }
int Link::lineControl(std::int32_t, bool) { return TQ_ENOTSUPPORTED; }
int Link::lineStatus(std::int32_t, std::int32_t&) { return TQ_ENOTSUPPORTED; }
int Link::sendBreak() { return TQ_ENOTSUPPORTED; }

}  // namespace qel::tq
