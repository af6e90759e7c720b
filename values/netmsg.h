#pragma once

// A remote-call message: the fields of its 32-byte header and a payload of items appended
// and read in order. A number starts at an offset that is a multiple of its size, counted
// from the message start (which includes the header), the gap filled with zeros; a counted
// run is aligned once. Bytes and texts (each with its NUL) are not aligned. Numbers travel
// in the sender's byte order (little-endian here); a reader swaps them when the header
// names the other order. The link, sending and receiving belong to the remote services;
// they build on writeHeader and takeReceived.

#include <cstdint>

#include "runtime/depobject.h"

namespace qel {

class Container;

class NetMsg : public DepObject {
    QEL_CLASS(NetMsg, DepObject)
public:
    static constexpr std::int32_t headerSize = 32;
    static constexpr std::int32_t currentVersion = 10002;

    Object* initialize() override;
    Object* free() override;

    // Write position after the header, read position 0.
    NetMsg* clear();
    unsigned char* rawBits() const { return buffer_; }
    std::int32_t capacity() const { return capacity_; }
    NetMsg* capacity(std::int32_t n);

    std::int32_t msgCode() const { return msgCode_; }
    NetMsg* msgCode(std::int32_t code);
    std::int32_t msgStatus() const { return msgStatus_; }
    NetMsg* msgStatus(std::int32_t status);
    std::int32_t version() const { return version_; }
    // The requester's tag: compared for equality only, so it travels unconverted.
    std::int32_t client() const { return client_; }
    NetMsg* client(std::int32_t tag);
    std::int32_t fieldTwo() const { return fieldTwo_; }
    NetMsg* fieldTwo(std::int32_t v);
    std::int32_t fieldThree() const { return fieldThree_; }
    NetMsg* fieldThree(std::int32_t v);
    bool checkWithID(std::int32_t tag) const { return client_ == tag; }
    bool checkWithMsg(std::int32_t code) const { return msgCode_ == code; }
    bool requiresSwap() const;

    // Built message: the payload appended so far, from offset 32 of the buffer.
    std::int32_t payloadLength() const { return writePos_ - headerSize; }
    // Fills the first 32 bytes of the buffer as they are sent.
    NetMsg* writeHeader();
    // Becomes a received message: the header fields from the 32 bytes given (converted
    // when their byte order is the other one) and a copy of the payload, read from
    // position 0. The payload bytes given are what the header's length announced.
    NetMsg* takeReceived(const unsigned char* header, const void* payload, std::int32_t length);
    // The two halves of takeReceived for a reader of a stream: the header's fields, then
    // room for the payload (the bytes the caller fills, read from position 0).
    NetMsg* takeHeader(const unsigned char* header);
    unsigned char* payloadRoom(std::int32_t length);
    // The payload length a received header announces, converted as its byte order asks.
    static std::int32_t announcedLength(const unsigned char* header);
    // A peer of another version is refused before its payload is read: a newer one with
    // 905 and the advice to update, an older one with 999.
    const NetMsg* checkVersion() const;

    NetMsg* appendByte(unsigned char b);
    NetMsg* appendInt16(std::int16_t v);
    NetMsg* appendInt32(std::int32_t v);
    NetMsg* appendReal(double v);
    NetMsg* appendText(const char* text);
    NetMsg* appendByteCount(const void* bytes, std::int32_t n);
    NetMsg* appendInt16Count(const void* items, std::int32_t n);
    NetMsg* appendInt32Count(const void* items, std::int32_t n);
    NetMsg* appendRealCount(const void* items, std::int32_t n);
    // An absent text travels as an empty one.
    NetMsg* appendTextCount(const char* const* texts, std::int32_t n);
    // Nil travels as Int32 1 and the Nil kind byte.
    NetMsg* appendValue(Container* value);

    // Reading never passes the bytes received: "out of buffer space" (999) instead.
    unsigned char nextByte();
    std::int16_t nextInt16();
    std::int32_t nextInt32();
    double nextReal();
    char* nextText();  // a new text the caller frees
    NetMsg* nextByteCount(void* destination, std::int32_t n);
    NetMsg* nextInt16Count(void* destination, std::int32_t n);
    NetMsg* nextInt32Count(void* destination, std::int32_t n);
    NetMsg* nextRealCount(void* destination, std::int32_t n);
    // Each slot gets a new text; what a slot held before is the caller's.
    NetMsg* nextTextCount(char** destination, std::int32_t n);
    Container* nextValue();
    NetMsg* alignNext(std::int32_t size);
    // Bytes received and not read yet.
    std::int32_t remaining() const { return readLimit_ - readPos_; }

private:
    NetMsg* expandElemSize(std::int32_t n, std::int32_t size);
    NetMsg* appendRun(const void* items, std::int32_t n, std::int32_t size);
    NetMsg* nextRun(void* destination, std::int32_t n, std::int32_t size);
    [[noreturn]] void outOfBufferSpace() const;

    Object* link_ = nullptr;
    unsigned char* buffer_ = nullptr;
    std::int32_t capacity_ = 0;
    std::int32_t dataFormat_ = 1;
    std::int32_t floatFormat_ = 0;
    std::int32_t byteOrder_ = 0;
    std::int32_t msgCode_ = 0;
    std::int32_t msgStatus_ = 0;
    std::int32_t client_ = 0;
    std::int32_t version_ = currentVersion;
    std::int32_t fieldTwo_ = 0;
    std::int32_t fieldThree_ = 0;
    std::int32_t readPos_ = 0;
    std::int32_t writePos_ = headerSize;
    // End of the readable bytes: the payload received, or what a built message holds.
    std::int32_t readLimit_ = 0;
};

}  // namespace qel
