#pragma once

// ONC RPC calls over one TCP connection, framed by this library so that a call leaves in
// one gather write (header, arguments and a payload straight from the caller's buffer)
// and a reply is read only until its deadline or the wake-up descriptor. libtirpc's XDR
// routines encode and decode; replies of calls given up earlier are recognised by their
// transaction id and dropped. A reply larger than the channel's capacity is refused.

#include <rpc/rpc.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qel::tq {

// Writes a call's arguments. Each routine is called through its own type (encodeAs), not
// through a cast function pointer, which is undefined behaviour.
using ArgsEncoder = bool (*)(XDR*, const void*);

template <typename T, bool_t (*Routine)(XDR*, T*)>
bool encodeAs(XDR* x, const void* arguments) {
    return Routine(x, const_cast<T*>(static_cast<const T*>(arguments)));
}

class Deadline;

// A 32-bit word in network order, as record marks and XDR words are.
std::uint32_t bigEndianWord(const char* bytes);

class RpcChannel {
public:
    // capacity: the largest reply record, and the largest call without its payload.
    explicit RpcChannel(std::size_t capacity);
    ~RpcChannel();
    RpcChannel(const RpcChannel&) = delete;
    RpcChannel& operator=(const RpcChannel&) = delete;

    int connect(const std::string& host, std::uint16_t port, const Deadline& deadline);
    bool connected() const { return fd_ >= 0; }
    int descriptor() const { return fd_; }

    // Sends the call: encode writes the arguments; a payload, when given, follows them as
    // XDR variable-length opaque data. On success reply() is positioned at the results.
    int call(std::uint32_t program, std::uint32_t version, std::uint32_t procedure, ArgsEncoder encode,
             const void* arguments, const char* payload, std::uint32_t payloadSize, const Deadline& deadline);
    XDR* reply() { return &reply_; }

private:
    // Closes the connection: later calls answer TQ_ECONNLOST.
    void drop();
    int send(const char* payload, std::uint32_t payloadSize, std::uint32_t headerSize, const Deadline& deadline);
    int receiveRecord(const Deadline& deadline, std::uint32_t& size);
    int ensure(std::size_t bytes, const Deadline& deadline);

    int fd_ = -1;
    std::uint32_t xid_;
    std::vector<char> out_;
    std::vector<char> in_;
    std::size_t begin_ = 0;  // where the record after the last one received starts
    std::size_t end_ = 0;
    XDR reply_{};
};

}  // namespace qel::tq
