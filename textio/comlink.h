#pragma once

// A link that carries remote-call messages over one connection (a descriptor channel it
// owns: a FarPeer of TCP),
// with a queue of the messages that arrived for another request than the one waited
// for. Waiting for the start of a message is bounded by the link's time-out (0: until
// Stop) and answers nil when nothing came; once a header has begun, the rest of the
// message must follow within the stall limit. A message the link cannot trust (cut
// off, stalled, of another version, longer than the bound) closes the connection, since
// the stream can no longer be read in step, and raises. A peer that grows its buffers
// has them grown for each message before it goes through.

#include <cstdint>
#include <deque>

#include "runtime/depobject.h"
#include "values/netmsg.h"

namespace qel {

class FdChannel;

class ComLink : public DepObject {
    QEL_CLASS(ComLink, DepObject)
public:
    // Largest payload taken from a peer unless set otherwise.
    static constexpr std::int32_t defaultMaxPayload = 64 << 20;
    // Longest wait for the rest of a message whose header has begun, unless set otherwise.
    static constexpr double defaultStallSeconds = 60;

    Object* free() override;
    // Takes the connected peer; the link frees it.
    ComLink* peer(FdChannel* connected);
    FdChannel* peer() const { return peer_; }
    bool isOpen() const;
    void close();
    ComLink* setTimeOut(double seconds);
    double timeOut() const { return timeOut_; }
    ComLink* maxPayload(std::int32_t bytes);
    ComLink* stallLimit(double seconds);

    // Sends and clears the message (nothing for nil).
    ComLink* sendAMessage(NetMsg* msg);
    // One message from the connection, nil when none began within the time-out.
    NetMsg* receive();
    // The reply tagged `tag` (or with code `code`): from the queue, else one message
    // from the connection, which is queued when it is another request's.
    NetMsg* receivedForWithID(std::int32_t tag);
    NetMsg* receivedForWithMsg(std::int32_t code);
    NetMsg* receiveAnyMessage();
    NetMsg* checkQueueWithID(std::int32_t tag);
    NetMsg* checkQueueWithMsg(std::int32_t code);
    NetMsg* checkQueueForAnyMessage();
    ComLink* addToQueue(NetMsg* msg);
    std::int32_t length() const { return static_cast<std::int32_t>(queue_.size()); }

private:
    template <class Match>
    NetMsg* takeQueued(Match match);
    template <class Match>
    NetMsg* receivedFor(Match match);
    void readExactly(void* into, std::int32_t count, double deadline);

    FdChannel* peer_ = nullptr;
    double timeOut_ = 0;
    std::int32_t maxPayload_ = defaultMaxPayload;
    double stallSeconds_ = defaultStallSeconds;
    std::deque<NetMsg*> queue_;  // owned
};

}  // namespace qel
