/*
 * Checks that a library named at run time is either bound into the tarq() table or refused,
 * through SysConfig and on a separate SysLib. The SysConfig tests set a library name, call
 * initTarq and then look at the flags and the table. Name and binding are shared by the whole
 * process, so what one test leaves behind would reach the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "instio/sysconfig.h"
#include "instio/syslib.h"
#include "instio/tarqfunctions.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"

namespace qel {
const char* tarqLibraryPath();
const char* stub_tq_serialbreak_path();
const char* stub_tq_peekx32_path();
const char* stub_tq_lpoke_path();

namespace {

class AttachmentTest : public ::testing::Test {
protected:
    // Puts the library name back so that no stub stays named for the next test, and drops any
    // error a refused attach left.
    void TearDown() override {
        SysConfig::tarqLibraryName("libtarq.so.1");
        errClear();
    }
};

TEST_F(AttachmentTest, TheLibraryIsBoundWholeOrNotAtAll) {
    struct Case {
        const char* what;
        std::string library;
        int raised;
        bool attached;
        bool goofy;
    } cases[] = {
        {"the library", tarqLibraryPath(), 0, true, true},
        {"no such file", "/nonexistent/libtarq.so.1", 0, false, false},
        {"a required entry missing", stub_tq_serialbreak_path(), 999, false, false},
        {"an extended-mapping entry missing", stub_tq_peekx32_path(), 0, true, false},
        {"a peek or poke missing", stub_tq_lpoke_path(), 602, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SysConfig::tarqLibraryName(c.library.c_str());
        // The code and message are kept in r, so errClear can wipe the error state before the
        // checks and the next row starts without one.
        const Raised r = raised([] { SysConfig::initTarq(); });
        errClear();
        EXPECT_EQ(r.code, c.raised) << r.message;
        EXPECT_EQ(SysConfig::isTARQAttached(), c.attached);
        EXPECT_EQ(SysConfig::haveGoofy(), c.goofy);
        if (c.attached) {
            EXPECT_NE(tarq().tq_serialbreak, nullptr);
            // The extended-mapping stub tells the two apart: tq_serialbreak is bound, tq_peekx32
            // is null, and haveGoofy is false with it.
            EXPECT_EQ(tarq().tq_peekx32 != nullptr, c.goofy);
        } else {
            // Nothing half-bound is reachable: asking for the table raises.
            EXPECT_EQ(raisedCode([] { tarq(); }), 801);
        }
    }
}

TEST_F(AttachmentTest, AMissingRequiredEntryIsNamed) {
    SysConfig::tarqLibraryName(stub_tq_serialbreak_path());
    const Raised r = raised([] { SysConfig::initTarq(); });
    EXPECT_NE(r.message.find("Function was not loadable: 'tq_serialbreak'"), std::string::npos) << r.message;
}

TEST_F(AttachmentTest, SysLibFindsAttachesOnceAndRefusesWhatItLacks) {
    Owned<SysLib> lib(SysLib::new_());
    EXPECT_EQ(raisedCode([&] { lib->attachLibrary("libnowhere-at-all.so.7"); }), 700);
    EXPECT_FALSE(lib->isLibraryAttached());
    errClear();
    lib->attachLibrary(tarqLibraryPath());
    void* first = lib->handle();
    // A second attach to the same path must keep the first handle.
    lib->attachLibrary(tarqLibraryPath());
    EXPECT_EQ(lib->handle(), first);
    EXPECT_NE(lib->getAnyFunctionPtr("tq_open"), nullptr);
    EXPECT_EQ(raisedCode([&] { lib->getAnyFunctionPtr("tq_nonesuch"); }), 999);
    lib->dropLibrary();
    EXPECT_FALSE(lib->isLibraryAttached());
}

TEST_F(AttachmentTest, HandlerHoldsNest) {
    SysConfig::tarqLibraryName(tarqLibraryPath());
    SysConfig::initTarq();
    SysConfig::interruptsOn();
    EXPECT_FALSE(SysConfig::handlersHeld());
    SysConfig::interruptsOff();
    // Holds are counted: after two interruptsOff, the first interruptsOn leaves one hold standing
    // and the second releases it.
    SysConfig::interruptsOff();
    SysConfig::interruptsOn();
    EXPECT_TRUE(SysConfig::handlersHeld());
    SysConfig::interruptsOn();
    EXPECT_FALSE(SysConfig::handlersHeld());
}

}  // namespace
}  // namespace qel
