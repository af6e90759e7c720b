/*
 * Drives a ComLink over a loopback connection whose far end is a bare socket, so the tests set and
 * check exact bytes on the wire. LinkPair makes the connection and gives the test the far end to
 * write, read and hang up; header builds the 32 bytes that precede a payload. The cases cover the
 * layout sent, receiving in either byte order, the queue of replies by tag, time-outs, and the
 * errors that close the link.
 */
#include "textio/comlink.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/testsupport/loopback.h"
#include "runtime/testsupport/raised.h"
#include "textio/farpeer.h"
#include "values/remotecodes.h"

namespace qel {
namespace {

using ::testing::HasSubstr;
using Bytes = std::vector<unsigned char>;
using Msg = Owned<NetMsg>;

Bytes le32(long v) {
    Bytes b;
    // Shifting makes the result independent of this machine's byte order: -25 gives E7 FF FF FF.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>((v >> (8 * i)) & 255));
    return b;
}

// A header as a little-endian peer writes it.
Bytes header(long length, long code, long status, long tag, long version = 10002) {
    // Four leading bytes and seven words of four make 32. The big-endian test below sends 1 0 1 0
    // in front instead.
    Bytes h = {1, 0, 0, 0};
    for (long word : {length, code, status, tag, version, 0L, 0L}) {
        const Bytes w = le32(word);
        h.insert(h.end(), w.begin(), w.end());
    }
    return h;
}

// A link connected over loopback to a plain socket the test reads and writes itself.
class LinkPair {
public:
    LinkPair() {
        int port = 0;
        const int listener = listenOnLoopback(port);
        EXPECT_GE(listener, 0);
        // The connection completes in the listener's backlog, so connecting first and accepting
        // afterwards works in one thread.
        link.reset(ComLink::new_()->peer(FarPeer::new_()->connectToFarAt("127.0.0.1", port, 5)));
        far = ::accept(listener, nullptr, nullptr);
        ::close(listener);
    }
    ~LinkPair() {
        if (far >= 0) ::close(far);
    }
    void write(const Bytes& bytes) const { ASSERT_EQ(::write(far, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
    Bytes read(std::size_t n) const {
        Bytes bytes(n);
        std::size_t got = 0;
        // A socket may deliver the bytes in pieces, so the loop goes on until n have come; at an
        // end or an error the result is cut to what arrived.
        while (got < n) {
            const ssize_t r = ::read(far, bytes.data() + got, n - got);
            if (r <= 0) break;
            got += static_cast<std::size_t>(r);
        }
        bytes.resize(got);
        return bytes;
    }
    void hangUp() {
        ::close(far);
        // Keeps the destructor from closing the descriptor a second time, when its number may
        // already belong to something else.
        far = -1;
    }

    Owned<ComLink> link;
    int far = -1;
};

TEST(ComLink, SendsTheHeaderAndPayloadAsTheyLieOnTheWire) {
    LinkPair pair;
    Msg msg(NetMsg::new_());
    msg->msgCode(+RemoteCode::loadLibrary)->msgStatus(+RemoteStatus::noStatus)->client(0x01020304);
    msg->appendText("hello")->appendInt32(7);
    pair.link->sendAMessage(msg.get());
    // The length 12 is five letters, the NUL, two bytes of padding and four for the integer.
    Bytes expected = header(12, -25, 256, 0x01020304);
    for (unsigned char c : std::string("hello")) expected.push_back(c);
    expected.insert(expected.end(), {0, 0, 0});  // the NUL, then padding to offset 40
    const Bytes seven = le32(7);
    expected.insert(expected.end(), seven.begin(), seven.end());
    EXPECT_EQ(pair.read(expected.size()), expected);
    EXPECT_EQ(msg->payloadLength(), 0);  // cleared for the next use

    // The client is not set again, yet the second header must carry the same tag: sending clears
    // the payload, not the tag.
    pair.link->sendAMessage(msg->msgCode(-22)->msgStatus(256));
    EXPECT_EQ(pair.read(32), header(0, -22, 256, 0x01020304));
}

TEST(ComLink, ReceivesEveryFieldAndTheTagUnconverted) {
    LinkPair pair;
    Bytes bytes = {1, 0, 1, 0};  // a big-endian peer
    for (long word : {8L, -27L, 257L}) {
        Bytes w = le32(word);
        std::reverse(w.begin(), w.end());
        bytes.insert(bytes.end(), w.begin(), w.end());
    }
    bytes.insert(bytes.end(), {0xAA, 0xBB, 0xCC, 0xDD});  // the tag
    for (long word : {10002L, 5L, 6L}) {
        Bytes w = le32(word);
        std::reverse(w.begin(), w.end());
        bytes.insert(bytes.end(), w.begin(), w.end());
    }
    // The payload of 8: the integer 1, then "ab" with its NUL and one byte of padding.
    bytes.insert(bytes.end(), {0, 0, 0, 1, 'a', 'b', 0, 0});
    pair.write(bytes);
    Msg msg(pair.link->receive());
    ASSERT_TRUE(msg);
    EXPECT_EQ(msg->msgCode(), -27);
    EXPECT_EQ(msg->msgStatus(), 257);
    EXPECT_EQ(msg->fieldTwo(), 5);
    EXPECT_EQ(msg->fieldThree(), 6);
    // The expected tag is built from the same four bytes in this machine's own order, so the check
    // holds whichever order that is.
    std::int32_t tag;
    std::memcpy(&tag, "\xAA\xBB\xCC\xDD", 4);
    EXPECT_EQ(msg->client(), tag);
    EXPECT_EQ(msg->nextInt32(), 1);
    OwnedBlock<char> text(msg->nextText());
    EXPECT_STREQ(text.get(), "ab");
}

TEST(ComLink, AReplyForAnotherTagWaitsInTheQueue) {
    LinkPair pair;
    Bytes both = header(0, 0, 257, 9);
    const Bytes seven = header(0, 0, 257, 7);
    both.insert(both.end(), seven.begin(), seven.end());
    pair.write(both);
    // The first reply on the wire has tag 9, so this call queues it and answers null instead of
    // reading on; the next call finds tag 7.
    EXPECT_EQ(pair.link->receivedForWithID(7), nullptr);
    EXPECT_EQ(pair.link->length(), 1);
    Msg second(pair.link->receivedForWithID(7));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->client(), 7);
    pair.hangUp();  // the queued reply needs no read
    Msg first(pair.link->receivedForWithID(9));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->client(), 9);
    EXPECT_EQ(pair.link->length(), 0);
}

TEST(ComLink, AnyMessageTakesTheQueueOldestFirst) {
    LinkPair pair;
    pair.link->addToQueue(NetMsg::new_()->msgCode(1))->addToQueue(NetMsg::new_()->msgCode(2));
    pair.write(header(0, 3, 257, 0));
    // Codes 1 and 2 come from the queue; 3 is read from the socket after them, even if it arrived
    // earlier.
    for (int code : {1, 2, 3}) {
        Msg msg(pair.link->receiveAnyMessage());
        ASSERT_TRUE(msg);
        EXPECT_EQ(msg->msgCode(), code);
    }
}

TEST(ComLink, NothingWithinTheTimeOutAnswersNil) {
    LinkPair pair;
    pair.link->setTimeOut(0.2);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(pair.link->receive(), nullptr);
    // A loose bound, so that a slow machine does not fail the test.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    // No byte of a message had come, so the stream is still in step and the link stays open,
    // unlike after the stalled payload below.
    EXPECT_TRUE(pair.link->isOpen());
}

// What the peer sends, then whether it hangs up; the error the reader gets. Each leaves
// the link closed: the rest of the stream cannot be read in step.
struct Damage {
    const char* what;
    Bytes bytes;
    bool hangUp;
    int code;
    const char* text;
};

TEST(ComLink, ADamagedMessageRaisesAndClosesTheLink) {
    // Announces 16 bytes of payload and brings 3. It serves two cases: with a hang-up the reader
    // gets 855, without one 853 when the stall limit runs out.
    Bytes cutPayload = header(16, 0, 257, 1);
    cutPayload.insert(cutPayload.end(), {1, 2, 3});
    const Damage cases[] = {
        {"newer version", header(0, 0, 257, 1, 10003), false, 905, "Incorrect revision '10003'  (Expected '10002')"},
        {"older version", header(0, 0, 257, 1, 10001), false, 999, "Incompatible version number"},
        {"longer than the bound", header(1 << 20, 0, 257, 1), false, 999, "Message too large"},
        {"negative length", header(-4, 0, 257, 1), false, 999, "out of buffer space"},
        {"header cut off", Bytes{1, 0, 0, 0, 0}, true, 855, "shut down by the peer"},
        {"payload cut off", cutPayload, true, 855, "shut down by the peer"},
        {"payload stalls", cutPayload, false, 853, "timed out"},
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        LinkPair pair;
        // With this bound, the header that announces 1 << 20 bytes must be refused on its own, as
        // no payload follows it.
        pair.link->maxPayload(1000)->stallLimit(0.3);
        pair.write(d.bytes);
        if (d.hangUp) pair.hangUp();
        const Raised r = raised([&] { Owned<NetMsg> msg(pair.link->receive()); });
        errClear();
        EXPECT_EQ(r.code, d.code);
        EXPECT_THAT(r.message, HasSubstr(d.text));
        EXPECT_FALSE(pair.link->isOpen());
        // Once the link is closed, a further receive raises 855, whatever error closed it.
        EXPECT_EQ(raisedCode([&] { pair.link->receive(); }), 855);
        errClear();
    }
}

TEST(ComLink, AMessageAtTheBoundIsTaken) {
    LinkPair pair;
    // The bound is inclusive: a payload of exactly 8 bytes passes.
    pair.link->maxPayload(8);
    Bytes bytes = header(8, 0, 257, 1);
    bytes.insert(bytes.end(), 8, 0x11);
    pair.write(bytes);
    Msg msg(pair.link->receive());
    ASSERT_TRUE(msg);
    EXPECT_EQ(msg->remaining(), 8);
}

}  // namespace
}  // namespace qel
