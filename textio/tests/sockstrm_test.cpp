#include "textio/sockstrm.h"

#include <gtest/gtest.h>

#include "textio/farpeer.h"

namespace qel {
namespace {

// Objects naming one endpoint share its stream: host letter case does not matter, a
// port or mode does; after the run's end every name gets a fresh stream.
TEST(SocketStreams, OneStreamPerEndpoint) {
    SockStrm* alpha = SockStrm::socketAt("Alpha", 5025, 0);
    EXPECT_EQ(SockStrm::socketAt("alpha", 5025, 0), alpha);
    EXPECT_NE(SockStrm::socketAt("alpha", 5025, 1), alpha);
    EXPECT_NE(SockStrm::socketAt("alpha", 5026, 0), alpha);
    EXPECT_NE(SockStrm::socketAt(nullptr, 5025, 0), alpha);
    EXPECT_EQ(SockStrm::socketAt(nullptr, 5025, 0), SockStrm::socketAt("", 5025, 0));
    ASSERT_NE(alpha->endpoint(), nullptr);
    EXPECT_EQ(alpha->streamType(), IOStream::SocketStream);
    EXPECT_FALSE(alpha->endpoint()->connectedYet());
    SockStrm::closeAndRemovePaths();
    SockStrm* again = SockStrm::socketAt("Alpha", 5025, 0);
    EXPECT_EQ(again->lineNumber(), 1);
    SockStrm::closeAndRemovePaths();
}

}  // namespace
}  // namespace qel
