/*
 * Sends and receives framed messages over a peer that the link owns, and keeps those read for
 * another request in a queue. The receivedFor calls look in the queue first and then read at most
 * one message. A failure in the middle of a message closes the connection before the error is
 * passed on, and later sends and receives raise 855 until a new peer is set.
 */
#include "runtime/namederrors.h"
#include "textio/comlink.h"

#include <algorithm>

#include "runtime/classrecord.h"
#include "runtime/clock.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "textio/fdchannel.h"

namespace qel {

QEL_DEFINE_CLASS(ComLink, nullptr);

Object* ComLink::free() {
    for (NetMsg* msg : queue_) msg->free();
    queue_.clear();
    close();
    return super::free();
}

ComLink* ComLink::peer(FdChannel* connected) {
    // Frees the peer held so far, so connected must not be that same peer.
    close();
    peer_ = connected;
    return this;
}

bool ComLink::isOpen() const { return peer_ && peer_->isOpenForRead(); }

void ComLink::close() {
    if (peer_) peer_->free();
    peer_ = nullptr;
}

ComLink* ComLink::setTimeOut(double seconds) {
    timeOut_ = seconds;
    return this;
}

ComLink* ComLink::maxPayload(std::int32_t bytes) {
    maxPayload_ = bytes;
    return this;
}

ComLink* ComLink::stallLimit(double seconds) {
    stallSeconds_ = seconds;
    return this;
}

ComLink* ComLink::sendAMessage(NetMsg* msg) {
    if (!msg) return this;
    if (!isOpen()) errNumber(855);
    msg->writeHeader();
    const std::int32_t total = NetMsg::headerSize + msg->payloadLength();
    if (peer_->growingBuffers()) peer_->growSendBuffer(total);
    try {
        peer_->timeout(stallSeconds_);
        peer_->putBytesCount(msg->rawBits(), total);
    } catch (...) {
        // Part of the message may already be on the stream, and a further one would be read out of
        // step. The message is not cleared in this case.
        close();
        throw;
    }
    msg->clear();
    return this;
}

void ComLink::readExactly(void* into, std::int32_t count, double deadline) {
    auto* at = static_cast<unsigned char*>(into);
    while (count > 0) {
        // The deadline is a fixed moment, so a peer that trickles bytes gains no time. With a
        // limit of 60 seconds, a header that took 20 leaves 40 for the payload.
        const double left = deadline - clockUnixSeconds();
        if (left <= 0) errNumber(853);
        peer_->timeout(left);
        const int n = peer_->getBytesIntoCount(at, count);
        if (n <= 0) errNumber(855);
        at += n;
        count -= n;
    }
}

NetMsg* ComLink::receive() {
    if (!isOpen()) errNumber(855);
    if (!peer_->readableWithin(timeOut_)) return nullptr;
    Owned<NetMsg> msg(NetMsg::new_());
    try {
        const double deadline = clockUnixSeconds() + stallSeconds_;
        unsigned char header[NetMsg::headerSize];
        readExactly(header, NetMsg::headerSize, deadline);
        msg->takeHeader(header);
        msg->checkVersion();
        const std::int32_t length = NetMsg::announcedLength(header);
        if (length < 0) errNamed(NamedError::outOfBufferSpace);
        // Both length tests come before the buffers grow, so an announced length alone cannot
        // claim more than maxPayload_.
        if (length > maxPayload_) errNamed(NamedError::messageTooLarge);
        if (peer_->growingBuffers()) peer_->growReceiveBuffer(length);
        readExactly(msg->payloadRoom(length), length, deadline);
    } catch (...) {
        close();
        throw;
    }
    return msg.release();
}

template <class Match>
NetMsg* ComLink::takeQueued(Match match) {
    // Finds the oldest match. Once erased from the queue, the message is the caller's to free.
    const auto found = std::find_if(queue_.begin(), queue_.end(), match);
    if (found == queue_.end()) return nullptr;
    NetMsg* msg = *found;
    queue_.erase(found);
    return msg;
}

template <class Match>
NetMsg* ComLink::receivedFor(Match match) {
    if (NetMsg* queued = takeQueued(match)) return queued;
    // Reads one message at most, so nil means either that none began in time or that one came for
    // another request and was queued. A caller still waiting has to call again.
    NetMsg* msg = receive();
    if (!msg || match(msg)) return msg;
    addToQueue(msg);
    return nullptr;
}

NetMsg* ComLink::receivedForWithID(std::int32_t tag) {
    return receivedFor([tag](const NetMsg* m) { return m->checkWithID(tag); });
}

NetMsg* ComLink::receivedForWithMsg(std::int32_t code) {
    return receivedFor([code](const NetMsg* m) { return m->checkWithMsg(code); });
}

NetMsg* ComLink::receiveAnyMessage() {
    if (NetMsg* queued = checkQueueForAnyMessage()) return queued;
    return receive();
}

NetMsg* ComLink::checkQueueWithID(std::int32_t tag) {
    return takeQueued([tag](const NetMsg* m) { return m->checkWithID(tag); });
}

NetMsg* ComLink::checkQueueWithMsg(std::int32_t code) {
    return takeQueued([code](const NetMsg* m) { return m->checkWithMsg(code); });
}

NetMsg* ComLink::checkQueueForAnyMessage() {
    return takeQueued([](const NetMsg*) { return true; });
}

ComLink* ComLink::addToQueue(NetMsg* msg) {
    // The link now owns the message and frees it in free() unless a later call takes it out.
    if (msg) queue_.push_back(msg);
    return this;
}

}  // namespace qel
