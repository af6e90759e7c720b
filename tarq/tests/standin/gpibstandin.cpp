// A stand-in of the GPIB bus library for tests: board 0 is the bus behind a VXI-11
// gateway ($QEL_GPIB_STANDIN: host:port), reached through the gateway's links: "gpib0"
// for the board, "gpib0,<pad>" for a device. Status, error and count are kept per thread
// as the library's own are.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <rpc/rpc.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <strings.h>

#include "vxi11.h"

namespace {

constexpr int statusError = 0x8000, statusTimeout = 0x4000, statusEnd = 0x2000, statusSrq = 0x1000, statusCmpl = 0x100,
              statusController = 0x20;
constexpr int edvr = 0, enol = 2, earg = 4, eabo = 6, ebus = 14, elck = 21;
constexpr int eosRead = 0x400;
constexpr int nullEnd = 0, nlEnd = 1, stopEnd = 0x100;
constexpr int UNL = 0x3F, TAD = 0x40, LAD = 0x20;
// Indexed by the library's timeout code: 13 gives 10000 ms. Codes 1 to 5 share 1 ms, because
// VXI-11 counts in whole milliseconds. Code 0 sends a timeout of 0.
constexpr long codeMilliseconds[] = {0, 1, 1, 1, 1, 1, 3, 10, 30, 100, 300, 1000, 3000, 10000, 30000, 100000, 300000, 1000000};

thread_local int status = 0, error = 0, count = 0;

// The map entry owns the client and the link until ibonl ends them. Copies made while opening
// share the same client pointer, so only one of them may be kept.
struct Descriptor {
    CLIENT* client = nullptr;
    long lid = 0;
    int timeoutCode = 13;
    int eos = 0;
    bool eot = true;
};

// Guards the map and nextDevice, not the fields of a descriptor. It is not recursive, so no caller
// of find may hold it.
std::mutex lock;
std::map<int, Descriptor> descriptors;
// Starts well above 0, so that a device number cannot be taken for the board's.
int nextDevice = 100;

// A code of -1 means no error, since 0 is itself an error code (edvr). After a success the
// thread's previous error code stays as it was. Example: finish(statusTimeout, eabo) gives 0x4000
// + 0x8000 + 0x100 + 0x20 = 0xC120.
int finish(int bits, int code = -1) {
    status = bits | statusCmpl | statusController | (code >= 0 ? statusError : 0);
    if (code >= 0) error = code;
    return status;
}

// Translates the error of an answered call. A call that got no answer never comes here; its caller
// reports edvr instead.
int fromDevice(long deviceError) {
    switch (deviceError) {
    case 0: return finish(0);
    case VXI11_ERR_IO_TIMEOUT: return finish(statusTimeout, eabo);
    case VXI11_ERR_LOCKED: return finish(0, elck);
    default: return finish(0, ebus);
    }
}

long ioTimeout(const Descriptor& d) { return codeMilliseconds[std::clamp(d.timeoutCode, 0, 17)]; }

// The RPC waits at least a second longer than the device may take, so that the gateway's own
// timeout answer arrives first and becomes eabo rather than edvr. Example: code 13 gives 10000 /
// 1000 + 2 = 12 s, and 300 ms gives 2 s.
void setRpcTimeout(Descriptor& d) {
    timeval wait{ioTimeout(d) / 1000 + 2, 0};
    clnt_control(d.client, CLSET_TIMEOUT, reinterpret_cast<char*>(&wait));
}

// Opens a link to the gateway's device; false when the gateway cannot be reached.
bool link(Descriptor& d, const std::string& device) {
    const char* where = std::getenv("QEL_GPIB_STANDIN");
    if (!where) return false;
    const std::string text = where;
    const std::size_t colon = text.rfind(':');
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(std::atoi(text.c_str() + colon + 1)));
    if (inet_pton(AF_INET, text.substr(0, colon).c_str(), &address.sin_addr) != 1) return false;
    // libtirpc writes with write(): a gateway gone must fail the call, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    // clnttcp_create opens and connects a socket of its own here. As the address already carries a
    // port, no port mapper is asked.
    int socket = RPC_ANYSOCK;
    d.client = clnttcp_create(&address, DEVICE_CORE, DEVICE_CORE_VERSION, &socket, 0, 0);
    if (!d.client) return false;
    setRpcTimeout(d);
    Create_LinkParms parms{0, 0, 0, const_cast<char*>(device.c_str())};
    Create_LinkResp answer{};
    // The RPC can succeed and the gateway still refuse the device, so both are checked. Either way
    // the connection is closed and d holds no client.
    if (create_link_1(&parms, &answer, d.client) != RPC_SUCCESS || answer.error) {
        clnt_destroy(d.client);
        d.client = nullptr;
        return false;
    }
    d.lid = answer.lid;
    return true;
}

// The descriptor ud; board descriptors 0-15 link to the board on first use.
Descriptor* find(int ud) {
    // Held while the board is linked too, so that two threads using it first share one link. The
    // pointer returned outlives the lock: a std::map does not move its entries on insertion, and
    // this one lasts until ibonl erases it.
    const std::lock_guard<std::mutex> hold(lock);
    auto at = descriptors.find(ud);
    if (at != descriptors.end()) return &at->second;
    // Only descriptor 0 is opened on demand. A failed link is not stored, so the next call tries
    // again.
    if (ud != 0) return nullptr;
    Descriptor board;
    if (!link(board, "gpib0")) return nullptr;
    return &descriptors.emplace(ud, board).first->second;
}

// Flags and lock timeout are 0, so a device locked by another link answers with an error at once
// instead of waiting.
Device_GenericParms generic(const Descriptor& d) { return {d.lid, 0, 0, static_cast<u_long>(ioTimeout(d))}; }

// Runs one interface command on the descriptor's link. The 1 before width declares network byte
// order, which is why two-byte values go through shortValue.
int docmd(int ud, long command, const std::string& data, long width, std::string* out = nullptr) {
    Descriptor* d = find(ud);
    if (!d) return finish(0, edvr);
    Device_DocmdParms parms{d->lid, 0, static_cast<u_long>(ioTimeout(*d)), 0, command, 1, width,
                            {static_cast<u_int>(data.size()), const_cast<char*>(data.data())}};
    Device_DocmdResp answer{};
    if (device_docmd_1(&parms, &answer, d->client) != RPC_SUCCESS) return finish(0, edvr);
    // The reply's bytes belong to the RPC library's buffer and must be copied before xdr_free
    // releases it.
    if (out) out->assign(answer.data_out.data_out_val, answer.data_out.data_out_len);
    const long e = answer.error;
    xdr_free(reinterpret_cast<xdrproc_t>(xdr_Device_DocmdResp), reinterpret_cast<char*>(&answer));
    count = static_cast<int>(data.size());
    return fromDevice(e);
}

// High byte first: 1 becomes the bytes 00 01.
std::string shortValue(int v) { return {static_cast<char>(v >> 8), static_cast<char>(v)}; }

// Asks for one bus state. Anything but a two-byte reply yields 0, so a value of 0 means "not
// asserted" only when the returned status has no error bit.
int busValue(int ud, int which, int& value) {
    std::string out;
    const int s = docmd(ud, VXI11_CMD_BUS_STATUS, shortValue(which), 2, &out);
    value = out.size() == 2 ? static_cast<unsigned char>(out[0]) << 8 | static_cast<unsigned char>(out[1]) : 0;
    return s;
}

// The common path of the calls that take only a link and answer only an error; call is the RPC
// stub to run.
template <class Call>
int generic(int ud, Call call) {
    Descriptor* d = find(ud);
    if (!d) return finish(0, edvr);
    Device_GenericParms parms = generic(*d);
    Device_Error answer{};
    if (call(&parms, &answer, d->client) != RPC_SUCCESS) return finish(0, edvr);
    return fromDevice(answer.error);
}


int writeData(int ud, const void* data, long size, bool end) {
    Descriptor* d = find(ud);
    if (!d) return finish(0, edvr);
    Device_WriteParms parms{d->lid, static_cast<u_long>(ioTimeout(*d)), 0, end ? VXI11_FLAG_END : 0,
                            {static_cast<u_int>(size), static_cast<char*>(const_cast<void*>(data))}};
    Device_WriteResp answer{};
    if (device_write_1(&parms, &answer, d->client) != RPC_SUCCESS) return finish(0, edvr);
    // Taken before the error is looked at, so after a timeout the count still tells how much the
    // device accepted.
    count = static_cast<int>(answer.size);
    return fromDevice(answer.error);
}

// Reads up to END, or up to the character in eos when it holds the read-end bit.
int readData(int ud, void* buffer, long size, int eos) {
    Descriptor* d = find(ud);
    if (!d) return finish(0, edvr);
    // Example: eos 0x40A has the read-end bit 0x400, so the read also stops at the character 0x0A.
    // With eos 0 the flag is off and the character has no effect.
    Device_ReadParms parms{d->lid, static_cast<u_long>(size), static_cast<u_long>(ioTimeout(*d)), 0,
                           eos & eosRead ? VXI11_FLAG_TERMCHRSET : 0, static_cast<char>(eos & 0xff)};
    Device_ReadResp answer{};
    if (device_read_1(&parms, &answer, d->client) != RPC_SUCCESS) return finish(0, edvr);
    // Clipped to the caller's size, whatever length the answer claims. The bytes are handed over
    // even when an error follows, so a timed-out read keeps its partial data.
    count = static_cast<int>(std::min<long>(answer.data.data_len, size));
    if (count > 0) std::memcpy(buffer, answer.data.data_val, static_cast<std::size_t>(count));
    const long e = answer.error, reason = answer.reason;
    xdr_free(reinterpret_cast<xdrproc_t>(xdr_Device_ReadResp), reinterpret_cast<char*>(&answer));
    if (e) return fromDevice(e);
    // END and a matched character both show as statusEnd; a read that stopped only because the
    // buffer was full shows neither.
    return finish(reason & (VXI11_REASON_END | VXI11_REASON_CHR) ? statusEnd : 0);
}

int command(int ud, const std::string& bytes) { return docmd(ud, VXI11_CMD_SEND_COMMAND, bytes, 1); }

// The board's own bus address.
int ownAddress(int ud) {
    int own = 0;
    busValue(ud, VXI11_BUS_ADDRESS, own);
    return own & 0x1f;
}

// Makes the board talker and the device listener, or the device talker and the board
// listener; false (with the status set) when the address is wrong or the bus fails.
bool addressDevice(int ud, unsigned short address, bool deviceTalks) {
    // Example: 0x6105 is primary 5 with secondary 0x61.
    const int pad = address & 0xff, sad = address >> 8;
    if (pad > 30 || (sad != 0 && (sad < 0x60 || sad > 0x7E))) {
        finish(0, earg);
        return false;
    }
    const int own = ownAddress(ud);
    // Unlisten comes first, so that listeners from an earlier transfer drop out. With the board at
    // 0 and the device at 5, a send gives 3F 40 25 and a receive 3F 20 45.
    std::string bytes{static_cast<char>(UNL)};
    bytes += static_cast<char>(deviceTalks ? LAD + own : TAD + own);
    bytes += static_cast<char>(deviceTalks ? TAD + pad : LAD + pad);
    // A secondary refers to the primary just before it on the bus, so it has to come last.
    if (sad) bytes += static_cast<char>(sad);
    return !(command(ud, bytes) & statusError);
}

}  // namespace

extern "C" {

int ThreadIbsta(void) { return status; }
int ThreadIberr(void) { return error; }
int ThreadIbcnt(void) { return count; }

int ibdev(int board, int pad, int sad, int timeout, int eot, int eos) {
    Descriptor d;
    d.timeoutCode = timeout;
    d.eot = eot != 0;
    d.eos = eos;
    // The link is made outside the lock, after the timeout is set, as link derives the RPC wait
    // from it. The gateway counts secondaries from 0: pad 5 with sad 0x61 opens "gpib0,5,1".
    if (board != 0 || !link(d, "gpib0," + std::to_string(pad) + (sad ? "," + std::to_string(sad - 0x60) : ""))) {
        finish(0, edvr);
        return -1;
    }
    const std::lock_guard<std::mutex> hold(lock);
    descriptors[nextDevice] = d;
    finish(0);
    return nextDevice++;
}

int ibonl(int ud, int online) {
    if (online) return finish(0);
    const std::lock_guard<std::mutex> hold(lock);
    auto at = descriptors.find(ud);
    if (at == descriptors.end()) return finish(0, earg);
    Device_Error answer{};
    // The result is ignored: the descriptor goes even when the gateway no longer answers. Its
    // number is then unknown, except for 0, which find links anew.
    destroy_link_1(&at->second.lid, &answer, at->second.client);
    clnt_destroy(at->second.client);
    descriptors.erase(at);
    return finish(0);
}

int ibtmo(int ud, int timeout) {
    Descriptor* d = find(ud);
    if (!d) return finish(0, edvr);
    d->timeoutCode = timeout;
    // The RPC wait has to follow. Raised to code 14 (30 s) under the old wait of 12 s, a slow
    // device would end in edvr.
    setRpcTimeout(*d);
    return finish(0);
}

int ibeos(int ud, int eos) {
    Descriptor* d = find(ud);
    if (!d) return finish(0, edvr);
    d->eos = eos;
    return finish(0);
}

int ibeot(int ud, int eot) {
    Descriptor* d = find(ud);
    if (!d) return finish(0, edvr);
    d->eot = eot != 0;
    return finish(0);
}

int ibwrt(int ud, const void* data, long size) {
    Descriptor* d = find(ud);
    return d ? writeData(ud, data, size, d->eot) : finish(0, edvr);
}

int ibrd(int ud, void* buffer, long size) {
    Descriptor* d = find(ud);
    return d ? readData(ud, buffer, size, d->eos) : finish(0, edvr);
}

int ibcmd(int ud, const void* commands, long size) {
    return command(ud, std::string(static_cast<const char*>(commands), static_cast<std::size_t>(size)));
}

int ibclr(int ud) { return generic(ud, device_clear_1); }
int ibtrg(int ud) { return generic(ud, device_trigger_1); }
int ibloc(int ud) { return generic(ud, device_local_1); }

int ibrsp(int ud, char* result) {
    Descriptor* d = find(ud);
    if (!d) return finish(0, edvr);
    Device_GenericParms parms = generic(*d);
    Device_ReadStbResp answer{};
    if (device_readstb_1(&parms, &answer, d->client) != RPC_SUCCESS) return finish(0, edvr);
    *result = static_cast<char>(answer.stb);
    return fromDevice(answer.error);
}

int ibsre(int ud, int enable) { return docmd(ud, VXI11_CMD_REN_CONTROL, shortValue(enable != 0), 2); }
int ibgts(int ud, int) { return docmd(ud, VXI11_CMD_ATN_CONTROL, shortValue(0), 2); }
int ibcac(int ud, int) { return docmd(ud, VXI11_CMD_ATN_CONTROL, shortValue(1), 2); }
int ibsic(int ud) { return docmd(ud, VXI11_CMD_IFC_CONTROL, shortValue(1), 2); }

int iblines(int ud, short* lines) {
    // With both lines asserted the result is 0x2000 + 0x200 = 0x2200. The status returned is that
    // of the second query.
    int srq = 0, ndac = 0;
    busValue(ud, VXI11_BUS_SRQ, srq);
    const int s = busValue(ud, VXI11_BUS_NDAC, ndac);
    *lines = static_cast<short>((srq ? 0x2000 : 0) | (ndac ? 0x200 : 0));
    return s;
}

// The 488.2 side: "gpib0" (in any case) is board 0; configuration that the gateway has no
// use for is taken and ignored.
int ibfind(const char* name) {
    // find(0) opens the board's link if need be, so success means that the gateway was reached.
    if (strcasecmp(name, "gpib0") != 0 || !find(0)) {
        finish(0, edvr);
        errno = ENODEV;
        return -1;
    }
    finish(0);
    return 0;
}

int ibconfig(int ud, int, int) { return find(ud) ? finish(0) : finish(0, edvr); }
int ibpad(int ud, int) { return find(ud) ? finish(0) : finish(0, edvr); }
int ibsad(int ud, int) { return find(ud) ? finish(0) : finish(0, edvr); }

// Does not block: it queries SRQ once and returns, whatever the second argument, so a caller that
// wants to wait has to call again.
int ibwait(int ud, int) {
    int srq = 0;
    const int s = busValue(ud, VXI11_BUS_SRQ, srq);
    return s & statusError ? s : finish(srq ? statusSrq : 0);
}

int ibask(int ud, int option, int* value) {
    return busValue(ud, option == 0x1 ? VXI11_BUS_ADDRESS : VXI11_BUS_SYSTEM_CONTROLLER, *value);
}

// Addresses a listener (sad 0: none, else 0x60-0x7E) and reads NDAC, as a board does.
int ibln(int ud, int pad, int sad, short* listening) {
    if (pad < 0 || !addressDevice(ud, static_cast<unsigned short>(pad | sad << 8), false)) return status;
    int ndac = 0;
    // A device that has been addressed to listen holds NDAC, so the line tells whether anyone is
    // at the address.
    if (busValue(ud, VXI11_BUS_NDAC, ndac) & statusError) return status;
    *listening = static_cast<short>(ndac != 0);
    // Unlistens the probed device again, so that it does not take part in later transfers.
    return command(ud, std::string(1, static_cast<char>(UNL)));
}

// The multi-device calls: an address is the primary in the low byte and the secondary
// (0x60-0x7E, 0 for none) in the high byte.
void Send(int board, unsigned short address, const void* data, long size, int endMode) {
    // Returns nothing; on failure the caller finds the cause in the thread's status and error.
    if (!addressDevice(board, address, false)) return;
    // A board refuses to send when nobody holds NDAC.
    int ndac = 0;
    if (busValue(board, VXI11_BUS_NDAC, ndac) & statusError) return;
    if (!ndac) {
        finish(0, enol);
        return;
    }
    std::string bytes(static_cast<const char*>(data), static_cast<std::size_t>(size));
    // nlEnd adds a line feed and sends END with it, nullEnd sends neither, and other modes send
    // END with the last data byte.
    if (endMode == nlEnd) bytes += '\n';
    writeData(board, bytes.data(), static_cast<long>(bytes.size()), endMode != nullEnd);
    // Leaves the added line feed out of the count: 5 bytes sent with nlEnd are 6 on the bus but
    // reported as 5.
    if (!(status & statusError)) count = static_cast<int>(size);
}

void Receive(int board, unsigned short address, void* buffer, long size, int termination) {
    if (!addressDevice(board, address, true)) return;
    // stopEnd reads to END alone. Any other value is a character to stop at as well: 0x0A becomes
    // eos 0x40A.
    readData(board, buffer, size, termination == stopEnd ? 0 : eosRead | (termination & 0xff));
}

int iblck(int ud, int on, unsigned wait, void*) {
    Descriptor* d = find(ud);
    if (!d) return finish(0, edvr);
    Device_Error answer{};
    enum clnt_stat sent;
    if (on) {
        // The gateway waits up to wait for another link to release the device; if it is still
        // locked then, the answer becomes elck.
        Device_LockParms parms{d->lid, VXI11_FLAG_WAITLOCK, wait};
        sent = device_lock_1(&parms, &answer, d->client);
    } else {
        sent = device_unlock_1(&d->lid, &answer, d->client);
    }
    return sent == RPC_SUCCESS ? fromDevice(answer.error) : finish(0, edvr);
}

}  // extern "C"
