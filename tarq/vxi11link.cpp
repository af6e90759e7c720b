/*
 * Talks VXI-11, an RPC protocol for instruments, to a device or a GPIB gateway. open connects the
 * core channel and creates a link, whose id names it in later calls. An operation encodes its
 * arguments, sends them through call, decodes the reply from core_ and turns the device's error
 * into a TQ code with deviceError. Service requests arrive on a second connection that the device
 * makes: enableServiceRequests sets up the listener, srqWaits hands out the descriptor to watch
 * and serviceRequest reads the records, sharing state under srqLock_. The destructor closes these
 * sockets and gives the link back.
 */
#include "tarq/vxi11link.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tarq/tarq.h"
#include "tarq/tcpconnect.h"
#include "tarq/waiting.h"
#include "vxi11.h"

namespace qel::tq {

namespace {

constexpr std::size_t channelCapacity = 256 * 1024;
// The most a read asks for per call, well inside the channel's capacity.
constexpr std::uint32_t readChunk = channelCapacity - 4096;
constexpr std::uint32_t answerLimit = 64;
// The RPC reply may come this much after the device's own time-out.
constexpr std::int32_t replyGrace = 2000;
constexpr std::int32_t closeTimeout = 1000;
constexpr std::uint32_t waitForEver = 0xffffffffu;

// The arguments of device_write before its data, which goes out from the caller's buffer.
struct WriteHead {
    long lid;
    u_long ioTimeout;
    u_long lockTimeout;
    long flags;
};

// Writes the four fields in the order of the protocol; the data follows as the payload of call.
// The const_cast is needed because XDR routines take a plain pointer for both directions, though
// encoding only reads.
bool encodeWriteHead(XDR* x, const void* p) {
    auto* h = const_cast<WriteHead*>(static_cast<const WriteHead*>(p));
    return xdr_long(x, &h->lid) && xdr_u_long(x, &h->ioTimeout) && xdr_u_long(x, &h->lockTimeout) && xdr_long(x, &h->flags);
}

// Variable-length opaque data from a peer into the caller's buffer of room bytes.
bool decodeBounded(XDR* x, char* into, std::uint32_t room, std::uint32_t& size) {
    // The size is checked before a byte is copied: 5 bytes for a room of 4 fail and leave the
    // buffer alone. xdr_opaque also skips the padding to a multiple of four, which keeps the
    // stream in step.
    return xdr_u_int(x, &size) && size <= room && xdr_opaque(x, into, size);
}

}  // namespace

Vxi11Link::Vxi11Link(std::string host) : host_(std::move(host)), core_(channelCapacity) {}

// link is set only on full success. On an early return v is destroyed, and since linked_ is still
// false the destructor sends no destroy_link.
int Vxi11Link::open(const std::string& host, std::uint16_t port, const std::string& device, std::unique_ptr<Link>& link) {
    std::unique_ptr<Vxi11Link> v(new Vxi11Link(host));
    if (const int e = v->core_.connect(host, port, Deadline::after(connectTimeout))) return e;
    Create_LinkParms parms{};
    parms.clientId = static_cast<long>(reinterpret_cast<std::uintptr_t>(v.get()) & 0x7fffffff);
    parms.device = const_cast<char*>(device.c_str());
    if (const int e = v->core_.call(DEVICE_CORE, DEVICE_CORE_VERSION, create_link, encodeAs<Create_LinkParms, xdr_Create_LinkParms>,
                                    &parms, nullptr, 0, Deadline::after(connectTimeout)))
        return e;
    Create_LinkResp answer{};
    if (!xdr_Create_LinkResp(v->core_.reply(), &answer)) return TQ_EIO;
    if (answer.error) return v->deviceError(answer.error);
    v->lid_ = answer.lid;
    v->linked_ = true;
    v->abortPort_ = answer.abortPort;
    v->interface_ = device.rfind("gpib", 0) == 0 && device.find(',') == std::string::npos;
    // At least 1, so that write moves on even if the device reports 0, and at most 258048: a
    // device that offers 1048576 is still sent pieces of readChunk.
    v->maxWrite_ = static_cast<std::uint32_t>(std::clamp<u_long>(answer.maxRecvSize, 1, readChunk));
    link = std::move(v);
    return 0;
}

// Takes no lock, so no other thread may use the link by now. The result of destroy_link is
// dropped, as a destructor can't report it.
Vxi11Link::~Vxi11Link() {
    dropInterruptConnection();
    if (srqListener_ >= 0) ::close(srqListener_);
    if (!linked_) return;
    long lid = lid_;
    core_.call(DEVICE_CORE, DEVICE_CORE_VERSION, destroy_link, encodeAs<Device_Link, xdr_Device_Link>, &lid, nullptr, 0,
               Deadline::afterIgnoringWake(closeTimeout));
}

int Vxi11Link::deviceError(long error) const {
    switch (error) {
    case VXI11_ERR_NONE: return 0;
    case VXI11_ERR_SYNTAX:
    case VXI11_ERR_INVALID_ADDRESS: return TQ_EADDRESS;
    case VXI11_ERR_NOT_ACCESSIBLE: return TQ_ENOTFOUND;
    case VXI11_ERR_INVALID_LINK: return TQ_EBADID;
    case VXI11_ERR_PARAMETER: return TQ_EPARAM;
    case VXI11_ERR_NO_CHANNEL: return TQ_ECONNLOST;
    case VXI11_ERR_NOT_SUPPORTED: return TQ_ENOTSUPPORTED;
    case VXI11_ERR_OUT_OF_RESOURCES: return TQ_ERESOURCES;
    case VXI11_ERR_LOCKED: return TQ_ELOCKED;
    case VXI11_ERR_NO_LOCK: return TQ_ENOTLOCKED;
    case VXI11_ERR_IO_TIMEOUT: return TQ_ETIMEOUT;
    case VXI11_ERR_ABORT: return TQ_EABORTED;
    default: return TQ_EIO;
    }
}

std::uint32_t Vxi11Link::ioTimeout() const { return timeout() > 0 ? static_cast<std::uint32_t>(timeout()) : waitForEver; }

int Vxi11Link::call(std::uint32_t procedure, ArgsEncoder encode, const void* arguments, const char* payload,
                    std::uint32_t payloadSize) {
    return call(procedure, encode, arguments, payload, payloadSize, Deadline::after(timeout()));
}

int Vxi11Link::call(std::uint32_t procedure, ArgsEncoder encode, const void* arguments, const char* payload,
                    std::uint32_t payloadSize, const Deadline& deadline) {
    // The device times the operation itself and answers with its own error; the longer wait here
    // lets that answer arrive. With a time-out of 3000 the reply may take 5000.
    const int e = core_.call(DEVICE_CORE, DEVICE_CORE_VERSION, procedure, encode, arguments, payload, payloadSize,
                             deadline.extendedBy(replyGrace));
    // Giving up the wait doesn't stop the device, which may still be at work on the call, so it is
    // told to abort. The caller gets TQ_EABORTED however that goes.
    if (e == TQ_EABORTED) abortCall();
    return e;
}

// Needs a connection of its own, because the core channel is still taken by the call being
// aborted. With an abortPort_ of 0 nothing is sent, and failures are ignored.
void Vxi11Link::abortCall() {
    if (!abortPort_) return;
    RpcChannel abort(4096);
    const Deadline deadline = Deadline::afterIgnoringWake(closeTimeout);
    long lid = lid_;
    if (abort.connect(host_, abortPort_, deadline) == 0)
        abort.call(DEVICE_ASYNC, DEVICE_ASYNC_VERSION, device_abort, encodeAs<Device_Link, xdr_Device_Link>, &lid,
                   nullptr, 0, deadline);
}

// Does one device_read of at most readChunk bytes, so a larger count takes several calls. got and
// end are set before the device's error is returned, so data that came with a time-out is not
// lost.
int Vxi11Link::receive(char* buffer, std::int32_t count, int term, const Deadline& deadline, std::int32_t& got,
                       bool& end) {
    got = 0;
    end = false;
    Device_ReadParms parms{};
    parms.lid = lid_;
    parms.requestSize = std::min<std::uint32_t>(static_cast<std::uint32_t>(count), readChunk);
    // The time left, not the full time-out, so that calls sharing a deadline don't add up.
    parms.io_timeout = deadline.forever() ? waitForEver : static_cast<std::uint32_t>(deadline.pollMilliseconds());
    parms.flags = term >= 0 ? VXI11_FLAG_TERMCHRSET : 0;
    parms.termChar = static_cast<char>(term >= 0 ? term : 0);
    if (const int e = call(device_read, encodeAs<Device_ReadParms, xdr_Device_ReadParms>, &parms, nullptr, 0, deadline))
        return e;
    long error = 0, why = 0;
    std::uint32_t size = 0;
    XDR* x = core_.reply();
    // Decoded by hand so that the data goes straight into the caller's buffer; a device that sends
    // more than requestSize is refused.
    if (!xdr_long(x, &error) || !xdr_long(x, &why) || !decodeBounded(x, buffer, parms.requestSize, size)) return TQ_EIO;
    got = static_cast<std::int32_t>(size);
    end = (why & VXI11_REASON_END) != 0;
    return deviceError(error);
}

int Vxi11Link::write(const char* buffer, std::int32_t count, bool end, std::int32_t& actual) {
    actual = 0;
    if (count < 0) return TQ_EPARAM;
    // Runs at least once, so a count of 0 still sends an empty message, with its END flag if
    // asked. With maxWrite_ at 258048, 600000 bytes go as 258048, 258048 and 83904, and only the
    // last can carry END.
    do {
        const std::uint32_t piece = std::min(static_cast<std::uint32_t>(count - actual), maxWrite_);
        const bool last = actual + static_cast<std::int32_t>(piece) == count;
        WriteHead head{lid_, ioTimeout(), 0, last && end ? VXI11_FLAG_END : 0};
        if (const int e = call(device_write, encodeWriteHead, &head, buffer + actual, piece)) return e;
        Device_WriteResp answer{};
        if (!xdr_Device_WriteResp(core_.reply(), &answer) || answer.size > piece) return TQ_EIO;
        actual += static_cast<std::int32_t>(answer.size);
        if (const int e = deviceError(answer.error)) return e;
        if (answer.size < piece) return TQ_EIO;
    } while (actual < count);
    return 0;
}

// Serves the calls that take the generic parameters and return only an error. The zeros are flags
// and lock time-out: without the wait flag, a device locked by another link answers at once.
int Vxi11Link::generic(std::uint32_t procedure) {
    Device_GenericParms parms{lid_, 0, 0, ioTimeout()};
    if (const int e = call(procedure, encodeAs<Device_GenericParms, xdr_Device_GenericParms>, &parms, nullptr, 0)) return e;
    Device_Error answer{};
    if (!xdr_Device_Error(core_.reply(), &answer)) return TQ_EIO;
    return deviceError(answer.error);
}

int Vxi11Link::clear() {
    if (!interface_) return generic(device_clear);
    // A gateway's interface is cleared by the bus's interface-clear line rather than by
    // device_clear; the two bytes are the 16-bit value 1.
    const std::uint8_t on[2] = {0, 1};
    return docmd(VXI11_CMD_IFC_CONTROL, on, 2, 2, nullptr, 0);
}
int Vxi11Link::trigger() { return generic(device_trigger); }
int Vxi11Link::remote() { return generic(device_remote); }
int Vxi11Link::local() { return generic(device_local); }

int Vxi11Link::readStb(std::uint8_t& status) {
    Device_GenericParms parms{lid_, 0, 0, ioTimeout()};
    if (const int e = call(device_readstb, encodeAs<Device_GenericParms, xdr_Device_GenericParms>, &parms, nullptr, 0)) return e;
    Device_ReadStbResp answer{};
    if (!xdr_Device_ReadStbResp(core_.reply(), &answer)) return TQ_EIO;
    status = answer.stb;
    return deviceError(answer.error);
}

int Vxi11Link::lock() {
    // With the wait flag the device holds the call until the lock is free or the time is up;
    // ioTimeout serves as the lock time-out.
    Device_LockParms parms{lid_, VXI11_FLAG_WAITLOCK, ioTimeout()};
    if (const int e = call(device_lock, encodeAs<Device_LockParms, xdr_Device_LockParms>, &parms, nullptr, 0)) return e;
    Device_Error answer{};
    if (!xdr_Device_Error(core_.reply(), &answer)) return TQ_EIO;
    return deviceError(answer.error);
}

int Vxi11Link::unlock() {
    long lid = lid_;
    if (const int e = call(device_unlock, encodeAs<Device_Link, xdr_Device_Link>, &lid, nullptr, 0)) return e;
    Device_Error answer{};
    if (!xdr_Device_Error(core_.reply(), &answer)) return TQ_EIO;
    return deviceError(answer.error);
}

// size counts bytes and width is the size of one item, so a single 16-bit value has both at 2.
// answer may be null when the reply data doesn't matter; otherwise the device must send exactly
// answerSize bytes, and answer is filled only on success.
int Vxi11Link::docmd(std::int32_t command, const std::uint8_t* data, std::int32_t size, std::int32_t width,
                     std::uint8_t* answer, std::uint32_t answerSize) {
    if (size < 0) return TQ_EPARAM;
    Device_DocmdParms parms{};
    parms.lid = lid_;
    parms.io_timeout = ioTimeout();
    parms.cmd = command;
    parms.network_order = 1;
    parms.datasize = width;
    parms.data_in.data_in_len = static_cast<u_int>(size);
    parms.data_in.data_in_val = reinterpret_cast<char*>(const_cast<std::uint8_t*>(data));
    if (const int e = call(device_docmd, encodeAs<Device_DocmdParms, xdr_Device_DocmdParms>, &parms, nullptr, 0)) return e;
    long error = 0;
    char out[answerLimit];
    std::uint32_t got = 0;
    if (!xdr_long(core_.reply(), &error) || !decodeBounded(core_.reply(), out, answerLimit, got)) return TQ_EIO;
    // Comes before the size check, so that a refused command gives the device's error and not
    // TQ_EIO for its missing data.
    if (const int e = deviceError(error)) return e;
    if (answer) {
        if (got != answerSize) return TQ_EIO;
        std::memcpy(answer, out, got);
    }
    return 0;
}

int Vxi11Link::sendCommand(const std::uint8_t* bytes, std::int32_t count) {
    return docmd(VXI11_CMD_SEND_COMMAND, bytes, count, 1, nullptr, 0);
}

// A gateway command with one 16-bit value in network order.
int Vxi11Link::flagValue(std::int32_t command, std::int32_t value) {
    const std::uint8_t data[2] = {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
    return docmd(command, data, 2, 2, nullptr, 0);
}

int Vxi11Link::atn(bool on) { return flagValue(VXI11_CMD_ATN_CONTROL, on); }
int Vxi11Link::ren(bool on) { return flagValue(VXI11_CMD_REN_CONTROL, on); }

int Vxi11Link::passControl(std::int32_t address) {
    if (address < 0 || address > 30) return TQ_EPARAM;
    const std::uint8_t data[4] = {0, 0, 0, static_cast<std::uint8_t>(address)};
    return docmd(VXI11_CMD_PASS_CONTROL, data, 4, 4, nullptr, 0);
}

int Vxi11Link::busStatus(std::int32_t request, std::int32_t& value) {
    if (request < VXI11_BUS_REMOTE || request > VXI11_BUS_ADDRESS) return TQ_EPARAM;
    const std::uint8_t data[2] = {0, static_cast<std::uint8_t>(request)};
    std::uint8_t answer[2] = {};
    if (const int e = docmd(VXI11_CMD_BUS_STATUS, data, 2, 2, answer, 2)) return e;
    value = answer[0] << 8 | answer[1];
    return 0;
}

}  // namespace qel::tq

namespace qel::tq {

namespace {
// Interrupt channel records are small calls: a header and a handle of 40 bytes at most.
constexpr std::size_t interruptRecordLimit = 1024;
}  // namespace

int Vxi11Link::openInterruptChannel() {
    // The device connects back to the address it is reached from.
    sockaddr_in local{};
    socklen_t size = sizeof local;
    if (::getsockname(core_.descriptor(), reinterpret_cast<sockaddr*>(&local), &size) < 0 || local.sin_family != AF_INET)
        return TQ_ENOTSUPPORTED;
    // Port 0 lets the system choose a free one; the second getsockname below reads it back for the
    // device.
    local.sin_port = 0;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return TQ_ERESOURCES;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) < 0 || ::listen(fd, 1) < 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) < 0) {
        ::close(fd);
        return TQ_ERESOURCES;
    }
    Device_RemoteFunc channel{ntohl(local.sin_addr.s_addr), ntohs(local.sin_port), DEVICE_INTR, DEVICE_INTR_VERSION, DEVICE_TCP};
    // The socket listens already, since the device may connect before it answers this call.
    int e = call(create_intr_chan, encodeAs<Device_RemoteFunc, xdr_Device_RemoteFunc>, &channel, nullptr, 0);
    Device_Error answer{};
    if (!e) e = xdr_Device_Error(core_.reply(), &answer) ? deviceError(answer.error) : TQ_EIO;
    if (e) {
        ::close(fd);
        return e;
    }
    // Taken only after the network call, so srqWaits and serviceRequest are not held up by it. The
    // buffer gets its size before the listener can be seen.
    const std::lock_guard<std::mutex> hold(srqLock_);
    srqInput_.resize(interruptRecordLimit);
    srqListener_ = fd;
    return 0;
}

void Vxi11Link::srqWaits(std::vector<int>& descriptors, std::int32_t& period) const {
    if (interface_) return Link::srqWaits(descriptors, period);
    const std::lock_guard<std::mutex> hold(srqLock_);
    period = -1;
    if (srqConnection_ >= 0)
        descriptors.push_back(srqConnection_);
    else if (srqListener_ >= 0)
        descriptors.push_back(srqListener_);
}

int Vxi11Link::enableServiceRequests(bool on) {
    if (interface_) return Link::enableServiceRequests(on);
    bool listening = false;
    {
        // Released before openInterruptChannel, which locks the same non-recursive mutex.
        const std::lock_guard<std::mutex> hold(srqLock_);
        listening = srqListener_ >= 0;
    }
    if (on && !listening)
        if (const int e = openInterruptChannel()) return e;
    char handle[sizeof lid_];
    std::memcpy(handle, &lid_, sizeof handle);
    Device_EnableSrqParms parms{lid_, on, {sizeof handle, handle}};
    if (const int e = call(device_enable_srq, encodeAs<Device_EnableSrqParms, xdr_Device_EnableSrqParms>, &parms, nullptr, 0))
        return e;
    Device_Error answer{};
    if (!xdr_Device_Error(core_.reply(), &answer)) return TQ_EIO;
    return deviceError(answer.error);
}

// srqLock_ must be held, except in the destructor. The fill is reset so that half a record from
// the old connection isn't joined to bytes from the next; the listener stays open.
void Vxi11Link::dropInterruptConnection() {
    if (srqConnection_ >= 0) ::close(srqConnection_);
    srqConnection_ = -1;
    srqFill_ = 0;
}

int Vxi11Link::serviceRequest(bool& requested) {
    if (interface_) return Link::serviceRequest(requested);
    const std::lock_guard<std::mutex> hold(srqLock_);
    requested = false;
    if (srqConnection_ < 0 && srqListener_ >= 0) srqConnection_ = ::accept4(srqListener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (srqConnection_ < 0) return 0;
    for (;;) {
        const ssize_t n = ::recv(srqConnection_, srqInput_.data() + srqFill_, srqInput_.size() - srqFill_, 0);
        if (n > 0) {
            srqFill_ += static_cast<std::size_t>(n);
            if (srqFill_ < srqInput_.size()) continue;
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            dropInterruptConnection();  // the device opens it again for its next request
            return 0;
        }
        break;
    }
    constexpr std::uint32_t lastFragment = 0x80000000u;
    constexpr std::uint32_t callType = 0;
    while (srqFill_ >= 4) {
        // The top bit marks the last fragment and the rest is the length after these four bytes:
        // 0x80000028 is a record of 40 bytes, 44 with its header.
        const std::uint32_t length = bigEndianWord(srqInput_.data()) & ~lastFragment;
        // 24 bytes cover the six words read below. The upper limit means that a full buffer holds
        // at least one whole record, so the next recv finds room.
        if (length + 4 > srqInput_.size() || length < 24) {
            dropInterruptConnection();  // no interrupt call is that large or that small
            return 0;
        }
        if (srqFill_ < length + 4) break;
        const char* words = srqInput_.data() + 4;  // xid, type, RPC version, program, version, procedure
        if (bigEndianWord(words + 4) == callType && bigEndianWord(words + 12) == DEVICE_INTR
            && bigEndianWord(words + 20) == device_intr_srq)
            requested = true;
        // Moves the following records to the front; the areas may overlap, hence memmove. Several
        // requests in one call give a single true.
        std::memmove(srqInput_.data(), srqInput_.data() + length + 4, srqFill_ - length - 4);
        srqFill_ -= length + 4;
    }
    return 0;
}

}  // namespace qel::tq
