/*
 * Sends ONC RPC calls over a TCP connection and waits for each reply. call encodes header and
 * arguments into out_, send puts the record mark in front and writes it together with the payload,
 * and receiveRecord joins the fragments of a reply in in_, with ensure reading as much as is
 * needed. reply_ decodes straight from in_, so results must be read before the next call, which
 * moves that buffer. connect must succeed first; once drop has closed the descriptor, call answers
 * TQ_ECONNLOST.
 */
#include "tarq/rpcchannel.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "tarq/tarq.h"
#include "tarq/tcpconnect.h"
#include "tarq/waiting.h"

namespace qel::tq {

namespace {

constexpr std::uint32_t lastFragment = 0x80000000u;
constexpr std::uint32_t rpcVersion = 2;
constexpr std::uint32_t msgCall = 0;
constexpr std::uint32_t msgReply = 1;
constexpr std::uint32_t replyAccepted = 0;
constexpr std::uint32_t acceptSuccess = 0;
constexpr std::uint32_t authNone = 0;
constexpr std::uint32_t authBodyLimit = 400;

void writeBigEndian(char* p, std::uint32_t v) {
    p[0] = static_cast<char>(v >> 24);
    p[1] = static_cast<char>(v >> 16);
    p[2] = static_cast<char>(v >> 8);
    p[3] = static_cast<char>(v);
}

// Reads errno, so it must run before any other call that could change it.
int lostOrFailed() { return errno == EPIPE || errno == ECONNRESET || errno == ENOTCONN ? TQ_ECONNLOST : TQ_EIO; }

}  // namespace

std::uint32_t bigEndianWord(const char* bytes) {
    // Through unsigned char a byte such as 0xAF stays 175; a negative char would sign-extend and
    // set the higher bits. The bytes 00 06 07 AF give 0x000607AF.
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return static_cast<std::uint32_t>(b[0]) << 24 | static_cast<std::uint32_t>(b[1]) << 16
           | static_cast<std::uint32_t>(b[2]) << 8 | b[3];
}

RpcChannel::RpcChannel(std::size_t capacity) : xid_(std::random_device()()), out_(capacity), in_(capacity) {}

RpcChannel::~RpcChannel() { drop(); }

void RpcChannel::drop() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    // Bytes read ahead from the closed stream must not be parsed as the start of a new one.
    begin_ = end_ = 0;
}

int RpcChannel::connect(const std::string& host, std::uint16_t port, const Deadline& deadline) {
    return connectTcp(host, port, deadline, fd_);
}

int RpcChannel::call(std::uint32_t program, std::uint32_t version, std::uint32_t procedure, ArgsEncoder encode,
                     const void* arguments, const char* payload, std::uint32_t payloadSize, const Deadline& deadline) {
    if (fd_ < 0) return TQ_ECONNLOST;
    XDR x;
    // The first four bytes stay free for the record mark, which send fills in once the total
    // length is known.
    xdrmem_create(&x, out_.data() + 4, static_cast<u_int>(out_.size() - 4), XDR_ENCODE);
    std::uint32_t header[] = {++xid_, msgCall, rpcVersion, program, version, procedure, authNone, 0, authNone, 0};
    bool ok = true;
    for (std::uint32_t& word : header) ok = ok && xdr_u_int(&x, &word);
    ok = ok && encode(&x, arguments);
    if (payload) ok = ok && xdr_u_int(&x, &payloadSize);
    if (!ok) return TQ_EPARAM;
    const std::uint32_t sent = xid_;
    if (const int e = send(payload, payloadSize, xdr_getpos(&x), deadline)) return e;
    for (;;) {
        std::uint32_t size = 0;
        if (const int e = receiveRecord(deadline, size)) return e;
        xdrmem_create(&reply_, in_.data() + 4, size, XDR_DECODE);
        std::uint32_t xid = 0, type = 0, status = 0, flavor = 0, length = 0, accept = 0;
        if (!xdr_u_int(&reply_, &xid) || !xdr_u_int(&reply_, &type) || type != msgReply) return TQ_EIO;
        if (xid != sent) continue;  // the reply of a call given up earlier
        if (!xdr_u_int(&reply_, &status) || status != replyAccepted) return TQ_EIO;
        // The verifier's body is skipped with its padding to a multiple of four: length 5 moves
        // the position by 8.
        if (!xdr_u_int(&reply_, &flavor) || !xdr_u_int(&reply_, &length) || length > authBodyLimit
            || !xdr_setpos(&reply_, xdr_getpos(&reply_) + ((length + 3) & ~3u)))
            return TQ_EIO;
        if (!xdr_u_int(&reply_, &accept) || accept != acceptSuccess) return TQ_EIO;
        return 0;
    }
}

int RpcChannel::send(const char* payload, std::uint32_t payloadSize, std::uint32_t headerSize, const Deadline& deadline) {
    static const char zeros[4] = {};
    // XDR pads opaque data to four bytes: 5 bytes get 3 zeros, 8 get none.
    const std::uint32_t pad = (4 - payloadSize % 4) % 4;
    const std::uint64_t total = std::uint64_t(headerSize) + (payload ? payloadSize + pad : 0);
    // The top bit of the mark flags the last fragment, which leaves 31 bits for the length. A
    // header of 60 bytes with 5 of payload and 3 of padding gives 68, so the mark is 0x80000044
    // and 72 bytes go out.
    if (total >= lastFragment) return TQ_EPARAM;
    writeBigEndian(out_.data(), lastFragment | static_cast<std::uint32_t>(total));
    iovec pieces[3] = {{out_.data(), headerSize + 4u},
                       {const_cast<char*>(payload), payload ? payloadSize : 0},
                       {const_cast<char*>(zeros), payload ? pad : 0}};
    msghdr message{};
    message.msg_iov = pieces;
    message.msg_iovlen = 3;
    // Tells whether part of the record is on the wire: a timeout before that leaves the connection
    // usable for the next call.
    bool begun = false;
    while (message.msg_iovlen > 0) {
        const ssize_t n = ::sendmsg(fd_, &message, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int e = errno == EAGAIN ? waitReady(fd_, POLLOUT, deadline) : lostOrFailed();
            if (e == 0) continue;
            // Half a record would be read as the start of the next: the link is done.
            if (begun) drop();
            return e;
        }
        begun = true;
        auto left = static_cast<std::size_t>(n);
        // Passes over the pieces written whole, empty ones too. With pieces of 64, 5 and 3 bytes
        // and n = 66, the first is dropped and the second goes on at its third byte with 3 left.
        while (message.msg_iovlen > 0 && left >= message.msg_iov->iov_len) {
            left -= message.msg_iov->iov_len;
            ++message.msg_iov;
            --message.msg_iovlen;
        }
        if (message.msg_iovlen > 0) {
            message.msg_iov->iov_base = static_cast<char*>(message.msg_iov->iov_base) + left;
            message.msg_iov->iov_len -= left;
        }
    }
    return 0;
}

int RpcChannel::ensure(std::size_t bytes, const Deadline& deadline) {
    while (end_ < bytes) {
        // Takes whatever fits, so bytes of the next record may arrive as well; end_ counts them.
        const ssize_t n = ::recv(fd_, in_.data() + end_, in_.size() - end_, 0);
        if (n > 0) {
            end_ += static_cast<std::size_t>(n);
            continue;
        }
        if (n == 0) return TQ_ECONNLOST;
        if (errno == EINTR) continue;
        if (errno != EAGAIN) return lostOrFailed();
        if (const int e = waitReady(fd_, POLLIN, deadline)) return e;
    }
    return 0;
}

// Moves the next record to the front of in_ and gathers its fragments: its data then
// lies at in_[4], size bytes.
int RpcChannel::receiveRecord(const Deadline& deadline, std::uint32_t& size) {
    if (begin_ > 0) {
        std::memmove(in_.data(), in_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    std::size_t at = 0;  // the next fragment's header
    for (;;) {
        if (const int e = ensure(at + 4, deadline)) return e;
        const std::uint32_t mark = bigEndianWord(in_.data() + at);
        const std::uint32_t length = mark & ~lastFragment;
        if (at + 4 + std::size_t(length) > in_.size()) {
            // More than any reply asked for: the rest of the stream cannot be trusted.
            drop();
            return TQ_EIO;
        }
        if (const int e = ensure(at + 4 + length, deadline)) return e;
        if (at > 0) {
            // Close up over this fragment's header.
            std::memmove(in_.data() + at, in_.data() + at + 4, end_ - at - 4);
            end_ -= 4;
            at += length;
        } else {
            // The first fragment keeps its mark, so the joined data starts at 4. Fragments of 10
            // and 6 bytes make at 14, then 20 once the second mark is squeezed out, and size 16.
            at = 4 + length;
        }
        if (mark & lastFragment) {
            size = static_cast<std::uint32_t>(at - 4);
            begin_ = at;
            return 0;
        }
    }
}

}  // namespace qel::tq
