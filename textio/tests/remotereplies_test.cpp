/*
 * Checks the byte layout of library descriptions and error reports in a message, and that what is
 * appended reads back equal. A round trip takes the payload of an outgoing message and wraps it in
 * a new message as if it had been received. The same wrapping feeds malformed payloads to the
 * reader, which must raise an error instead of trusting their counts.
 */
#include "textio/remotereplies.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "values/netmsg.h"

namespace qel {
namespace {

using ::testing::HasSubstr;
using Bytes = std::vector<unsigned char>;

Bytes payloadOf(const NetMsg* msg) {
    return Bytes(msg->rawBits() + NetMsg::headerSize, msg->rawBits() + NetMsg::headerSize + msg->payloadLength());
}

// Builds the header by hand: bytes not set stay 0, and the version goes in at offset 20 in the
// machine's own byte order. The caller owns the message returned.
NetMsg* received(const Bytes& payload) {
    unsigned char header[NetMsg::headerSize] = {1, 0, 0};
    const std::int32_t version = NetMsg::currentVersion;
    std::memcpy(header + 20, &version, 4);
    return NetMsg::new_()->takeReceived(header, payload.data(), static_cast<std::int32_t>(payload.size()));
}

TEST(RemoteReplies, ALibraryDescriptionLiesOnTheWireItemByItem) {
    Owned<NetMsg> msg(NetMsg::new_());
    appendLibraryDescription(msg.get(), {{"f", {"d"}, 0, {{"A", 4, 0}}, {}}});
    // Names and lines end in a NUL and are padded to a multiple of 4 bytes, so "f" takes 4 bytes;
    // counts and ids are 32-bit, low byte first.
    const Bytes expected = {1, 0, 0, 0,                  // one function
                            'f', 0, 0, 0,                // its name, padding to 40
                            1, 0, 0, 0, 'd', 0, 0, 0,    // one description line
                            0, 0, 0, 0,                  // id 0
                            1, 0, 0, 0, 'A', 0, 0, 0,    // one input
                            4, 0, 0, 0, 0, 0, 0, 0,      // Real, scalar
                            0, 0, 0, 0};                 // no outputs
    EXPECT_EQ(payloadOf(msg.get()), expected);
}

TEST(RemoteReplies, DescriptionsAndReportsReadBackWhole) {
    // Empty lists, an empty description line and differing pin counts would each expose a reader
    // that loses its place.
    const std::vector<RemoteFunctionInfo> functions = {
        {"Square", {"Squares its input", "second line"}, 0, {{"A", 4, 0}}, {{"X", 4, 0}}},
        {"NoPins", {}, 1, {}, {}},
        {"Three", {""}, 2, {{"a", 2, 1}, {"b", 7, 0}}, {{"p", 0, 5}, {"q", 8, 0}, {"r", 4, 2}}},
    };
    Owned<NetMsg> out(NetMsg::new_());
    appendLibraryDescription(out.get(), functions);
    Owned<NetMsg> in(received(payloadOf(out.get())));
    EXPECT_EQ(readLibraryDescription(in.get()), functions);
    // Equal values are not enough: bytes left over would mean that writer and reader disagree on
    // the length.
    EXPECT_EQ(in->remaining(), 0);

    for (const bool named : {false, true}) {
        // An unnamed report carries no function name, so the name must be empty here for the
        // comparison to hold.
        const RemoteErrorReport report{named ? "Square" : "", "Error: 951  Execution aborted\n", {"Execution Stopped"}};
        Owned<NetMsg> sent(NetMsg::new_());
        appendErrorReport(sent.get(), report, named);
        Owned<NetMsg> back(received(payloadOf(sent.get())));
        EXPECT_EQ(readErrorReport(back.get(), named), report);
    }
}

TEST(RemoteReplies, ACountBeyondTheMessageIsRefusedBeforeUse) {
    const Bytes cases[] = {
        {0xff, 0xff, 0xff, 0x7f},                      // two thousand million functions
        {0xff, 0xff, 0xff, 0xff},                      // a negative count
        {1, 0, 0, 0, 'f', 0, 0, 0, 0xff, 0xff, 0, 0},  // too many description lines
        {1, 0, 0, 0, 'f'},                             // a name without its end
        {1, 0, 0, 0, 'f', 0, 0, 0, 0, 0, 0, 0},        // cut off before the id
    };
    for (const Bytes& payload : cases) {
        Owned<NetMsg> in(received(payload));
        const Raised r = raised([&] { readLibraryDescription(in.get()); });
        EXPECT_EQ(r.code, 999);
        EXPECT_THAT(r.message, HasSubstr("out of buffer space"));
        errClear();
    }
}

}  // namespace
}  // namespace qel
