// The core channel's operations on a link, carried out when the link's device is not
// locked by another link and, for a read, when the answer is ready.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>

#include "tools/qelsim/instrument.h"
#include "tools/qelsim/transcript.h"
#include "tools/qelsim/vxi11call.h"
#include "tools/qelsim/vxi11server.h"
#include "vxi11.h"

namespace qel::qelsim {
namespace {

// Answers a call whose result is a bare error code; true, as the call is answered.
bool replyStatus(SVCXPRT* xprt, long error) {
    reply(xprt, asXdr(xdr_Device_Error), Device_Error{error});
    return true;
}

// An integer of a docmd argument, in the byte order the client said.
long argument(const std::string& data, bool networkOrder) {
    // At most four bytes count, and empty data gives 0. The bytes 00 05 in network order and 05 00
    // in the other order both give 5, since the second is read from its end.
    long value = 0;
    for (std::size_t i = 0; i < data.size() && i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(data[networkOrder ? i : data.size() - 1 - i]);
    return value;
}

// Gives the low 16 bits of the value as two bytes: 1 becomes 00 01 in network order and 01 00
// otherwise.
std::string shortResult(long value, bool networkOrder) {
    std::string out{static_cast<char>((value >> 8) & 0xFF), static_cast<char>(value & 0xFF)};
    if (!networkOrder) std::swap(out[0], out[1]);
    return out;
}

// Joins the names with commas, so END with REQCNT gives "END,REQCNT"; no reason and no error give
// an empty string, which the transcript shows as "-".
std::string reasonFlags(long reason, long error) {
    std::string flags;
    const auto add = [&](const char* flag) { flags += (flags.empty() ? "" : ",") + std::string(flag); };
    if (reason & VXI11_REASON_END) add("END");
    if (reason & VXI11_REASON_CHR) add("CHR");
    if (reason & VXI11_REASON_REQCNT) add("REQCNT");
    if (error == VXI11_ERR_IO_TIMEOUT) add("TIMEOUT");
    return flags;
}

}  // namespace

// Returns true when the call is finished and false when it must be tried again, with c.wake then
// set to the time for that. Interrupt channels come first because they belong to the connection,
// by its descriptor, and need no link.
bool Vxi11Server::attempt(Call& c, Clock::time_point now) {
    if (c.procedure == create_intr_chan || c.procedure == destroy_intr_chan) {
        const auto existing = interrupts_.find(c.fd);
        if (c.procedure == destroy_intr_chan) {
            if (existing == interrupts_.end()) return replyStatus(c.xprt, VXI11_ERR_NO_CHANNEL);
            clnt_destroy(existing->second.client);
            interrupts_.erase(existing);
            return replyStatus(c.xprt, VXI11_ERR_NONE);
        }
        if (existing != interrupts_.end()) return replyStatus(c.xprt, VXI11_ERR_CHANNEL_EXISTS);
        // The client is on this machine: the server listens on loopback only.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(c.port));
        // RPC_ANYSOCK makes the library open and connect a socket of its own and store the
        // descriptor here; the two zeros ask for default buffer sizes.
        int socket = RPC_ANYSOCK;
        CLIENT* client = clnttcp_create(&address, c.program, c.version, &socket, 0, 0);
        if (!client) return replyStatus(c.xprt, VXI11_ERR_NO_CHANNEL);
        // Service requests are sent without waiting for the client's reply.
        timeval zero{0, 0};
        clnt_control(client, CLSET_TIMEOUT, reinterpret_cast<char*>(&zero));
        interrupts_[c.fd] = {client, socket};
        transcript_.add("vxi11", "-", "cmd", "create_intr_chan", std::to_string(c.port));
        return replyStatus(c.xprt, VXI11_ERR_NONE);
    }
    Link* link = find(c.lid);
    if (!link) return replyError(c, VXI11_ERR_INVALID_LINK);
    // These go ahead even while another link holds the lock: destroying a link, unlocking,
    // switching service requests, and creating a link that does not ask for the lock.
    const bool locking = c.procedure != destroy_link && c.procedure != device_unlock && c.procedure != device_enable_srq &&
                         (c.procedure != create_link || c.enable);
    if (locking && lockedOut(*link)) {
        // Only a call with WAITLOCK is held, and only until its lock deadline; otherwise it fails
        // with LOCKED at once.
        if ((c.flags & VXI11_FLAG_WAITLOCK) && now < c.lockDeadline) {
            c.wake = c.lockDeadline;
            return false;
        }
        record(*link, "cmd", "locked", "");
        // The new link was already registered before its lock was tried, so a create_link that
        // fails has to remove it again. The link must not be used after this.
        if (c.procedure == create_link) destroyLink(c.lid);
        return replyError(c, VXI11_ERR_LOCKED);
    }
    Instrument* instrument = link->instrument;
    const int address = link->address, secondary = link->secondary;
    switch (c.procedure) {
    case create_link: {
        if (c.enable) locks_[lockKey(*link)] = link->id;
        reply(c.xprt, asXdr(xdr_Create_LinkResp),
              Create_LinkResp{VXI11_ERR_NONE, c.lid, static_cast<unsigned short>(abortPort_), maxReceiveSize});
        return true;
    }
    case device_write: {
        const bool end = c.flags & VXI11_FLAG_END;
        // A direct link gathers pieces until one ends the message: "*ID" without END and then "N?"
        // with END reach the instrument as "*IDN?". Only the last byte of a piece is checked for a
        // line feed.
        if (address == directAddress) {
            link->message += c.data;
            // A line feed ends a program message as END does (IEEE 488.2): a GPIB device
            // of a map unit that sends no EOI is still understood.
            if (end || (!c.data.empty() && c.data.back() == '\n')) {
                record(*link, "in", end ? "END" : "", link->message);
                instrument->receive(link->message, this, now);
                link->message.clear();
            }
        } else {
            // A link to the bus interface skips the addressing, so its bytes go out under whatever
            // addressing the bus already has.
            if (address >= 0) bus_.addressListener(address, secondary);
            bus_.write(c.data, end);
        }
        // The full size of this piece is acknowledged, even when it is only stored to wait for the
        // rest of the message.
        reply(c.xprt, asXdr(xdr_Device_WriteResp),
              Device_WriteResp{VXI11_ERR_NONE, static_cast<u_long>(c.data.size())});
        return true;
    }
    case device_read: return attemptRead(c, *link, now);
    case device_readstb: {
        if (address == interfaceAddress) return replyError(c, VXI11_ERR_NOT_SUPPORTED);
        const int status = address >= 0 ? bus_.serialPoll(address, secondary) : instrument->status().poll();
        record(*link, "cmd", "readstb", std::to_string(status));
        reply(c.xprt, asXdr(xdr_Device_ReadStbResp),
              Device_ReadStbResp{VXI11_ERR_NONE, static_cast<u_char>(status)});
        return true;
    }
    case device_trigger:
    case device_clear:
    case device_remote:
    case device_local: {
        static constexpr const char* names[] = {"trigger", "clear", "remote", "local"};
        // Local is also what device_remote gets here, but that procedure takes its own branch
        // below and does not use the value.
        const auto order = c.procedure == device_clear     ? GpibBus::Order::Clear
                           : c.procedure == device_trigger ? GpibBus::Order::Trigger
                                                           : GpibBus::Order::Local;
        // Drops a half-written message, which would otherwise become the start of the next one.
        if (c.procedure == device_clear) link->message.clear();
        if (address == directAddress) {
            if (c.procedure == device_clear) instrument->clear();
        } else if (c.procedure == device_remote) {
            // A GPIB device goes to remote when it is addressed to listen while remote enable is
            // on, hence this order. For the interface link only the enable is set.
            bus_.setRemoteEnable(true);
            if (address >= 0) bus_.addressListener(address, secondary);
        } else if (address >= 0) {
            bus_.order(address, secondary, order);
        } else {
            bus_.orderAll(order);
        }
        // The four procedure numbers are consecutive, starting at device_trigger, so the names
        // must stay in that order: device_clear is one higher and picks "clear".
        record(*link, "cmd", names[c.procedure - device_trigger], "");
        return replyError(c, VXI11_ERR_NONE);
    }
    case device_lock:
        locks_[lockKey(*link)] = link->id;
        record(*link, "cmd", "lock", "");
        return replyError(c, VXI11_ERR_NONE);
    case device_unlock: {
        const auto lock = locks_.find(lockKey(*link));
        // Only the link that holds the lock can release it; for any other link the lock stays and
        // the answer is NO_LOCK.
        const bool held = lock != locks_.end() && lock->second == link->id;
        if (held) locks_.erase(lock);
        record(*link, "cmd", held ? "unlock" : "unlock,error", "");
        return replyError(c, held ? VXI11_ERR_NONE : VXI11_ERR_NO_LOCK);
    }
    case device_enable_srq:
        // For this procedure c.enable is the on/off switch and c.data the handle, not the lock
        // request and device name they are for a new link.
        link->srqEnabled = c.enable;
        link->srqHandle = c.data;
        return replyError(c, VXI11_ERR_NONE);
    case device_docmd: return attemptDocmd(c, *link);
    case destroy_link:
        // Recorded first, because the link is still needed for the entry.
        record(*link, "cmd", "destroy_link", link->device);
        destroyLink(c.lid);
        return replyError(c, VXI11_ERR_NONE);
    default: return replyError(c, VXI11_ERR_NOT_SUPPORTED);
    }
}

// May run many times for one read: c.collected keeps the bytes taken by earlier attempts, until a
// reason to stop appears or the I/O deadline passes.
bool Vxi11Server::attemptRead(Call& c, Link& link, Clock::time_point now) {
    Instrument* instrument = link.instrument;
    if (link.address == interfaceAddress) {
        // The interface link reads from whichever instrument is talker now. With none, the read
        // waits until it times out.
        instrument = bus_.talker();
        // During a serial poll the talker sends its status byte instead of its answer: one byte
        // with END, without waiting for readyAt.
        if (instrument && bus_.serialPolling()) {
            const std::string status(1, static_cast<char>(instrument->status().poll()));
            record(link, "out", "END,SPOLL", status);
            reply(c.xprt, asXdr(xdr_Device_ReadResp),
                  Device_ReadResp{VXI11_ERR_NONE, VXI11_REASON_END, {1, const_cast<char*>(status.data())}});
            return true;
        }
    } else if (link.address >= 0 && !c.addressed) {
        // Done once per call, as c.addressed outlives a retry; later attempts do not address the
        // talker again.
        bus_.addressTalker(link.address, link.secondary);
        c.addressed = true;
    }
    c.wake = c.ioDeadline;
    if (Answer* answer = instrument ? instrument->answer() : nullptr) {
        // Limited by the room left in the request and by the rest of the answer: 100 requested, 30
        // collected and 200 left give 70. At 0.001 seconds a byte, those 70 are ready 70 ms after
        // readyAt.
        std::size_t count = std::min<std::size_t>(c.requestSize - c.collected.size(), answer->left());
        const auto ready = answer->readyAt + std::chrono::duration_cast<Clock::duration>(
                                                 std::chrono::duration<double>(instrument->delays().perByte * count));
        if (now >= ready && answer->disconnect) {
            record(link, "out", "DISCONNECT", "");
            instrument->clear();
            // Not destroyed here: this may run inside the library's dispatch, which reads the
            // connection's state afterwards. It sees the end when next polled.
            ::shutdown(c.fd, SHUT_RDWR);
            return true;
        }
        if (now >= ready) {
            // The search starts at the first byte not yet taken. With no terminator set or found,
            // npos lies beyond any count, so stopsAtTerm stays false.
            const std::size_t term = c.flags & VXI11_FLAG_TERMCHRSET ? answer->bytes.find(c.termChar, answer->taken) : std::string::npos;
            const bool stopsAtTerm = term < answer->taken + count;
            // The terminator itself is included: with 10 bytes taken and the terminator at index
            // 14, count becomes 5.
            if (stopsAtTerm) count = term - answer->taken + 1;
            // Has to be worked out before take(), while left() still includes these bytes. A chunk
            // cut short at a terminator does not count as the end unless the terminator is the
            // last byte.
            const bool ends = answer->ends && count == answer->left();
            c.collected += instrument->take(count);
            const long reason = (ends ? VXI11_REASON_END : 0) | (stopsAtTerm ? VXI11_REASON_CHR : 0) |
                                (c.collected.size() >= c.requestSize ? VXI11_REASON_REQCNT : 0);
            // No reason means that the answer ran out without an END and the request still has
            // room; the bytes stay in c.collected and the read goes on.
            if (reason) {
                record(link, "out", reasonFlags(reason, 0), c.collected);
                reply(c.xprt, asXdr(xdr_Device_ReadResp),
                      Device_ReadResp{VXI11_ERR_NONE, reason, {static_cast<u_int>(c.collected.size()), c.collected.data()}});
                return true;
            }
        } else {
            c.wake = std::min(c.wake, ready);
        }
    }
    // Checked after the answer, so data that is ready at the deadline itself is still delivered.
    if (now < c.ioDeadline) return false;
    record(link, "out", reasonFlags(0, VXI11_ERR_IO_TIMEOUT), c.collected);
    return replyError(c, VXI11_ERR_IO_TIMEOUT);
}

// Bus commands work only on a link to the interface. The reply carries the argument back
// unchanged, except for BUS_STATUS, which replaces it with a two-byte result.
bool Vxi11Server::attemptDocmd(Call& c, Link& link) {
    if (link.address != interfaceAddress) return replyError(c, VXI11_ERR_NOT_SUPPORTED);
    const long value = argument(c.data, c.networkOrder);
    std::string out = c.data;
    switch (c.command) {
    case VXI11_CMD_SEND_COMMAND: bus_.command(c.data); break;
    case VXI11_CMD_BUS_STATUS: out = shortResult(bus_.status(static_cast<int>(value)), c.networkOrder); break;
    case VXI11_CMD_ATN_CONTROL: bus_.setAtn(value != 0); break;
    case VXI11_CMD_REN_CONTROL: bus_.setRemoteEnable(value != 0); break;
    case VXI11_CMD_PASS_CONTROL: bus_.passControl(static_cast<int>(value)); break;
    case VXI11_CMD_BUS_ADDRESS:
        // Rejected before the bus is touched, so a bad address leaves the present one in place.
        if (value < 0 || value > maxGpibAddress) return replyError(c, VXI11_ERR_PARAMETER);
        bus_.setAddress(static_cast<int>(value));
        break;
    case VXI11_CMD_IFC_CONTROL: bus_.interfaceClear(); break;
    default: return replyError(c, VXI11_ERR_NOT_SUPPORTED);
    }
    reply(c.xprt, asXdr(xdr_Device_DocmdResp),
          Device_DocmdResp{VXI11_ERR_NONE, {static_cast<u_int>(out.size()), out.data()}});
    return true;
}

}  // namespace qel::qelsim
