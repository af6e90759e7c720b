#include "instio/visasearch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "instio/sysconfig.h"
#include "instio/tests/visastandin.h"
#include "runtime/errors.h"

namespace qel {
const char* visa_none_path();
const char* visa_viWrite_path();

namespace {

class VisaSearch : public ::testing::Test {
protected:
    // The controls and the search use the same path, so what standin_ sets is what the search
    // finds. The destructor puts the usual library name back, because the name is shared state
    // that outlives the test.
    VisaSearch() : standin_(visa_none_path()) { SysConfig::visaLibraryName(visa_none_path()); }
    ~VisaSearch() override { SysConfig::visaLibraryName("libvisa.so.0"); }
    VisaStandin standin_;
};

TEST_F(VisaSearch, TheResourceStringNamesTheInterfaceThatServesTheSelectCode) {
    // In the sub values 905 stands for primary address 9 with secondary 5. Plain GPIB writes it as
    // "9::5"; a GPIB-VXI interface takes the logical address instead, 5 * 8 = 40, hence
    // "GPIB-VXI2::40".
    const struct {
        const char* resources;
        int busType, selectCode, sub;
        const char* address;
        const char* why;
    } cases[] = {
        {"GPIB0::5::INSTR@14;GPIB1::9::INSTR@7", 1, 7, 9, "GPIB1::9::INSTR", "the vendor attribute names the select code"},
        {"GPIB0::3::INSTR;GPIB1::9::INSTR", 1, 15, 9, "GPIB1::9::INSTR", "488.2 board gpib1, known by its prefix"},
        {"GPIB2::3::INSTR;GPIB3::9::INSTR", 1, 18, 9, "GPIB3::9::INSTR", "488.2 board gpib3"},
        {"GPIB4::1::INSTR", 1, 7, 9, "GPIB4::9::INSTR", "without the attribute any interface serves another code"},
        {"GPIB1::9::INSTR!@7;GPIB2::9::INSTR@7", 1, 7, 9, "GPIB2::9::INSTR", "one that will not open is passed over"},
        {"GPIB-VXI0::8::INSTR@16;GPIB1::9::5::INSTR@7", 1, 7, 905, "GPIB1::9::5::INSTR",
         "no GPIB-VXI interface serves it: the plain GPIB search"},
        {"GPIB1::9::INSTR@7;GPIB-VXI2::8::INSTR@7", 1, 7, 905, "GPIB-VXI2::40::INSTR", "a GPIB-VXI interface first"},
        {"GPIB-VXI0::8::INSTR@7", 1, 7, 9, "GPIB0::9::INSTR", "a GPIB-VXI interface serves no plain address"},
        {"GPIB-VXI0::8::INSTR@16;VXI1::28::INSTR@16", 4, 16, 28, "VXI1::28::INSTR", "VXI"},
        {"ASRL1::INSTR@9;ASRL2::INSTR@10", 3, 10, 0, "ASRL2::INSTR", "serial"},
        {"GPIB0::5::INSTR@14;GPIB1::9::INSTR@8", 1, 7, 9, "GPIB0::9::INSTR", "none serves it: the default"},
        {"", 1, 7, 9, "GPIB0::9::INSTR", "no resources"},
        {"TCPIP0::host::INSTR@20", 6, 20, 0, "", "instruments on sockets have none"},
    };
    for (const auto& c : cases) {
        standin_.resources(c.resources);
        EXPECT_EQ(getVisaAddrString(c.busType, c.selectCode, c.sub), c.address) << c.why;
        // Checked after each case, so that a session or find list left open is blamed on the case
        // that left it.
        EXPECT_EQ(standin_.openObjects(), 0) << "left open: " << c.why;
    }
    EXPECT_FALSE(visaSearchFailed());
}

TEST_F(VisaSearch, WithoutTheLibraryOrItsManagerTheDefaultInterfacesServe) {
    // This resource would give GPIB1, so a GPIB0 answer below proves that the default was used.
    standin_.resources("GPIB1::9::INSTR@7");
    standin_.managerFails(true);
    EXPECT_EQ(getVisaAddrString(1, 7, 9), "GPIB0::9::INSTR");
    standin_.managerFails(false);
    SysConfig::visaLibraryName("/nonexistent/libvisa.so.0");
    EXPECT_EQ(getVisaAddrString(1, 7, 9), "GPIB0::9::INSTR");
    EXPECT_FALSE(SysConfig::isVISAAttached());
    // Neither is a failed search: once the library is there it is asked.
    SysConfig::visaLibraryName(visa_none_path());
    EXPECT_EQ(getVisaAddrString(1, 7, 9), "GPIB1::9::INSTR");
    EXPECT_FALSE(visaSearchFailed());
}

// In a process of its own: the failure lasts for the rest of the run.
void searchAfterALibraryThatWillNotBind() {
    SysConfig::visaLibraryName(visa_viWrite_path());
    const bool failed = getVisaAddrString(1, 7, 9) == "GPIB0::9::INSTR" && visaSearchFailed() && errorInfoLines().empty();
    const VisaStandin standin(visa_none_path());
    standin.resources("GPIB1::9::INSTR@7");
    SysConfig::visaLibraryName(visa_none_path());
    const bool stillOff = getVisaAddr(1, 7, 9).empty() && !SysConfig::isVISAAttached();
    std::exit(failed && stillOff ? 0 : 1);
}

TEST(VisaSearchFailure, ALibraryThatWillNotBindEndsTheSearchesOfTheRun) {
    // This style runs the test program anew for the child, which therefore starts without library
    // state from earlier tests. Only the exit status comes back, so the child folds its checks
    // into 0 or 1.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(searchAfterALibraryThatWillNotBind(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace qel
