// The keeper of remote connections against a real service manager and the services it
// starts: libraries on one host share a service, which ends with the last of them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extcall/netman.h"
#include "extcall/rpcfunc.h"
#include "extcall/rpclib.h"
#include "launch/tests/remotelibrary.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/testsupport/managerprocess.h"
#include "runtime/testsupport/raised.h"
#include "textio/comlink.h"
#include "textio/remotereplies.h"
#include "values/real.h"
#include "values/netmsg.h"
#include "values/remotecodes.h"

namespace qel {
const char* qelrunPath();
const char* qelsmPath();
const char* launchDataPath();

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The names of the functions the service has under alias, asked on the link.
std::vector<std::string> functionsUnder(ComLink* link, const char* alias) {
    link->sendAMessage(Owned<NetMsg>(NetMsg::new_()
                                         ->msgCode(+RemoteCode::queryLibrary)
                                         ->msgStatus(+RemoteStatus::noStatus)
                                         ->client(7)
                                         ->appendText(alias))
                           .get());
    Owned<NetMsg> reply(link->receivedForWithID(7));
    std::vector<std::string> names;
    if (!reply || reply->msgStatus() != +RemoteStatus::success) return names;
    for (const RemoteFunctionInfo& f : readLibraryDescription(reply.get())) names.push_back(f.name);
    return names;
}

class NetManService : public ::testing::Test {
protected:
    void SetUp() override {
        manager_.awaitListening();
        NetMan::timeout(60);
    }
    void TearDown() override { errClear(); }

    ManagerProcess manager_{qelsmPath(), {}, qelrunPath()};
    const std::string host_ = "127.0.0.1:" + std::to_string(manager_.port());
};

TEST_F(NetManService, LibrariesOnOneHostShareAServiceThatEndsWithTheLast) {
    ComLink* first = nullptr;
    ComLink* second = nullptr;
    ASSERT_EQ(raisedCode([&] { first = NetMan::getServiceAt(host_, remoteLibrary, "lib1", "", ""); }), 0)
        << errorState.errorMessageBuffer;
    ASSERT_EQ(raisedCode([&] { second = NetMan::getServiceAt(host_, remoteLibrary, "LIB2", "", ""); }), 0)
        << errorState.errorMessageBuffer;
    EXPECT_EQ(first, second);
    EXPECT_THAT(functionsUnder(first, "lib2"), ElementsAre("Square", "Hypot", "Broken", "Slow"));

    // The same alias again is one more user of the same record.
    EXPECT_EQ(NetMan::getServiceAt(host_, remoteLibrary, "Lib1", "", ""), first);
    EXPECT_EQ(NetMan::checkForServiceAt(host_, "lib1")->users, 2);
    NetMan::doneWithService(host_, "lib1");
    ASSERT_NE(NetMan::checkForServiceAt(host_, "lib1"), nullptr);

    // The last user of lib1 unloads it; the service goes on for lib2.
    NetMan::doneWithService(host_, "lib1");
    EXPECT_EQ(NetMan::checkForServiceAt(host_, "lib1"), nullptr);
    EXPECT_TRUE(functionsUnder(second, "lib1").empty());
    EXPECT_THAT(functionsUnder(second, "lib2"), ElementsAre("Square", "Hypot", "Broken", "Slow"));
    NetMan::doneWithService(host_, "lib2");
    EXPECT_EQ(NetMan::checkForServiceAt(host_, "lib2"), nullptr);

    // A new library starts a new service.
    ComLink* again = nullptr;
    ASSERT_EQ(raisedCode([&] { again = NetMan::getServiceAt(host_, remoteLibrary, "lib3", "", ""); }), 0)
        << errorState.errorMessageBuffer;
    EXPECT_THAT(functionsUnder(again, "lib3"), ElementsAre("Square", "Hypot", "Broken", "Slow"));
    NetMan::doneWithService(host_, "lib3");
}

TEST_F(NetManService, ALibraryTheServiceCannotLoadLeavesNoRecord) {
    const Raised r = raised([&] { NetMan::getServiceAt(host_, "/no/such/library.qel", "lib1", "", ""); });
    EXPECT_EQ(r.code, 865);
    EXPECT_THAT(r.message, HasSubstr("lib1"));
    EXPECT_EQ(NetMan::checkForServiceAt(host_, "lib1"), nullptr);
}

// A call whose link died says the library must be imported again, and the library
// forgets the service: the next import starts another, whose calls work.
TEST_F(NetManService, ACallOnADeadLinkForgetsTheServiceAndAnImportStartsAnother) {
    Owned<RPCLib> library(static_cast<RPCLib*>(RPCLib::new_()));
    library->hostName(host_)->name("rl");
    const auto import = [&] { return raisedCode([&] { library->importFromFile(remoteLibrary.c_str()); }); };
    const auto square = [&](double x) {
        auto* f = static_cast<RPCFunc*>(library->callableNamed("Square"));
        Container* args[] = {static_cast<Real*>(Real::new_())->realValue(x)};
        return raisedCode([&] { f->executeWithArgs(args, 1); });
    };
    ASSERT_EQ(import(), 0) << errorState.errorMessageBuffer;
    NetMan::checkForServiceAt(host_, "rl")->link->close();

    EXPECT_EQ(square(2), 855);
    EXPECT_THAT(errorInfoLines(), ElementsAre("Library, rl, has terminated", "Library will have to re-imported"));
    EXPECT_EQ(NetMan::checkForServiceAt(host_, "rl"), nullptr);
    EXPECT_FALSE(library->isLibrarySame(remoteLibrary.c_str(), host_.c_str()));
    errClear();

    ASSERT_EQ(import(), 0) << errorState.errorMessageBuffer;
    ASSERT_EQ(square(3), 0) << errorState.errorMessageBuffer;
    auto* f = static_cast<RPCFunc*>(library->callableNamed("Square"));
    EXPECT_EQ(f->outputSignalAt(1)->realValue(), 9);
}

// Once a service has started, the manager's connection is closed with a kill-service
// message, which sends the manager back to listening; with the start-up option "cdm" the
// connection is kept, and the next start on that host goes through it.
TEST(NetManKeptManagers, TheManagerConnectionEndsUnlessKept) {
    for (const bool keep : {false, true}) {
        ManagerProcess manager{qelsmPath(), {"-v"}, qelrunPath()};
        manager.awaitListening();
        const std::string host = "127.0.0.1:" + std::to_string(manager.port());
        NetMan::timeout(60);
        NetMan::keepServiceManagers(keep);
        for (const char* alias : {"lib1", "lib2"}) {
            ASSERT_EQ(raisedCode([&] { NetMan::getServiceAt(host, remoteLibrary, alias, "", ""); }), 0)
                << errorState.errorMessageBuffer << fileText(manager.logPath());
            NetMan::doneWithService(host, alias);
        }
        NetMan::keepServiceManagers(false);
        const std::string log = fileText(manager.logPath());
        EXPECT_EQ(log.find("going back to listen") != std::string::npos, !keep) << log;
        EXPECT_EQ(log.find("Starting a new server()") != log.rfind("Starting a new server()"), !keep) << log;
    }
}

TEST(NetMan, NoManagerOnTheHostIs851) {
    NetMan::timeout(5);
    const std::string host = "127.0.0.1:" + std::to_string(freePort());
    const Raised r = raised([&] { NetMan::getServiceAt(host, remoteLibrary, "lib1", "", ""); });
    EXPECT_EQ(r.code, 851);
    EXPECT_THAT(r.message, HasSubstr(host));
    errClear();
}

}  // namespace
}  // namespace qel
