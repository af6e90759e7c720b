/*
 * Checks how SysConfig binds the VISA and EPConnect libraries from files named at run time, and
 * how EPConnect's answer sets the window of a VXI device. A test names a library, has SysConfig
 * attach it and compares flags, errors and sizes. EpcStandin opens the same file as SysConfig, so
 * a test can choose the answer SysConfig will get and count how often it asked. Library names and
 * the error reporter belong to the whole process and are put back after each test.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "instio/sysconfig.h"
#include "instio/visafunctions.h"
#include "instio/vxidevice.h"
#include "runtime/errors.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "runtime/testsupport/cautionrecorder.h"
#include "runtime/testsupport/raised.h"

namespace qel {
const char* visa_none_path();
const char* visa_viWrite_path();
const char* epc_none_path();
const char* epc_EpcMapBusMemoryExt_path();
const char* epc_EpcCloseSession_path();

namespace {

// Compares whole lines; a line that merely contains the text does not count.
bool hasInfoLine(const std::string& line) {
    const std::vector<std::string> lines = errorInfoLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The stand-in's own controls, reached through the same loaded file.
class EpcStandin {
public:
    explicit EpcStandin(const char* path) : handle_(::dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
    // Gives back just this reference; the library stays loaded as long as another holder has it
    // open.
    ~EpcStandin() {
        if (handle_) ::dlclose(handle_);
    }
    // Sets what later verifications report, so it has to be called before the initEPConnect it is
    // meant for.
    void answer(unsigned char firstByte, std::int16_t status) const {
        reinterpret_cast<void (*)(unsigned char, std::int16_t)>(::dlsym(handle_, "epcStandinAnswer"))(firstByte, status);
    }
    int verifications() const { return reinterpret_cast<int (*)()>(::dlsym(handle_, "epcStandinVerifications"))(); }
    bool loaded() const { return handle_ != nullptr; }

private:
    void* handle_;
};

class BusLibrariesTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The recorder is a member of the fixture, so the global pointer must stop naming it
        // before the fixture is destroyed.
        errorState.errorReporter = reporter_;
        SysConfig::visaLibraryName("libvisa.so.0");
        SysConfig::epConnectLibraryName("libbmvxi.so");
        errClear();
    }
    void recordCautions() { errorState.errorReporter = &cautions; }

    CautionLineRecorder cautions;

private:
    // Saved while the fixture is being constructed, before a test can call recordCautions and
    // replace it.
    ClassRecord* reporter_ = errorState.errorReporter;
};

TEST_F(BusLibrariesTest, TheVisaLibraryIsBoundWholeOrNotAtAll) {
    struct Case {
        const char* what;
        std::string library;
        int raised;
        bool attached;
    } cases[] = {
        {"the library", visa_none_path(), 0, true},
        {"no such file", "/nonexistent/libvisa.so.0", 0, false},
        {"an entry missing", visa_viWrite_path(), 999, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SysConfig::visaLibraryName(c.library.c_str());
        // findVISA asks only for the file: it is true for the library lacking viWrite, although
        // attaching that one raises 999.
        EXPECT_EQ(SysConfig::findVISA(), c.library.find("nonexistent") == std::string::npos);
        const Raised r = raised([] { SysConfig::initVISA(); });
        EXPECT_EQ(r.code, c.raised) << r.message;
        if (c.raised) {
            EXPECT_NE(r.message.find("Function was not loadable: 'viWrite'"), std::string::npos) << r.message;
        }
        errClear();
        EXPECT_EQ(SysConfig::isVISAAttached(), c.attached);
        if (c.attached) {
            EXPECT_NE(visa().viOpenDefaultRM, nullptr);
            EXPECT_NE(visa().viWrite, nullptr);
            // Freeing the library in the attached row lets the check below hold for all three
            // rows: with nothing attached, verifyVISAisAttached raises 801 and names the library.
            SysConfig::freeVisa();
            EXPECT_FALSE(SysConfig::isVISAAttached());
        }
        const Raised missing = raised([] { SysConfig::verifyVISAisAttached(); });
        EXPECT_EQ(missing.code, 801);
        EXPECT_NE(missing.message.find("The VISA I/O library, " + c.library + " , could not be found"), std::string::npos)
            << missing.message;
        EXPECT_TRUE(hasInfoLine("Either VISA is not installed, installed"));
        errClear();
    }
}

TEST_F(BusLibrariesTest, TheEnvironmentDecidesTheSlidingWindow) {
    EpcStandin standin(epc_none_path());
    ASSERT_TRUE(standin.loaded());
    SysConfig::epConnectLibraryName(epc_none_path());
    // Each step asks again, as each new VXI device does; another adapter keeps the answer.
    struct Step {
        unsigned char firstByte;
        std::int16_t status;
        bool sliding;
    } steps[] = {
        {0x80, 0, true}, {0x42, 0, true}, {8, 0, false}, {0x42, 0, false}, {0x80, 0, true},
        {14, 0, false},  {0x80, 0, true}, {0x80, 1, false}, {0x80, -1, false}, {0, 0, false},
    };
    // The count lives in the loaded library and may already be above 0, so the test counts on from
    // it. One more per step shows that the answer is not cached.
    int asked = standin.verifications();
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "byte " << int{s.firstByte} << " answer " << s.status);
        standin.answer(s.firstByte, s.status);
        SysConfig::initEPConnect();
        EXPECT_EQ(standin.verifications(), ++asked);
        EXPECT_EQ(SysConfig::needSlidingWindow(), s.sliding);
        EXPECT_EQ(SysConfig::pageSizeInBytes(), s.sliding ? 65536u : 1048576u);
    }
}

TEST_F(BusLibrariesTest, WithoutTheLibraryTheWindowIsTheWholeMegabyte) {
    SysConfig::epConnectLibraryName("/nonexistent/libbmvxi.so");
    // A library that is not there is no error: nothing is raised and the window stays at 1048576
    // bytes.
    EXPECT_EQ(raisedCode([] { SysConfig::initEPConnect(); }), 0);
    EXPECT_FALSE(SysConfig::needSlidingWindow());
    EXPECT_EQ(SysConfig::pageSizeInBytes(), 1048576u);
}

TEST_F(BusLibrariesTest, AnOlderLibraryIsNeverAskedAndTheUserIsToldOnce) {
    EpcStandin standin(epc_EpcMapBusMemoryExt_path());
    ASSERT_TRUE(standin.loaded());
    // This answer would turn the sliding window on if the library were asked, so the false at the
    // end, with 0 verifications, shows it was not.
    standin.answer(0x80, 0);
    recordCautions();
    SysConfig::epConnectLibraryName(epc_EpcMapBusMemoryExt_path());
    SysConfig::initEPConnect();
    SysConfig::initEPConnect();
    EXPECT_EQ(cautions.cautions,
              std::vector<std::string>{"Please update EPConnect/VXI software|An older version of EPConnect/VXI is on this system"});
    EXPECT_EQ(standin.verifications(), 0);
    EXPECT_FALSE(SysConfig::needSlidingWindow());
}

TEST_F(BusLibrariesTest, AMissingEntryRaisesEachTime) {
    SysConfig::epConnectLibraryName(epc_EpcCloseSession_path());
    // The second pass shows that a failed attach is not remembered as done: binding is tried again
    // and raises the same error.
    for (int i = 0; i < 2; ++i) {
        const Raised r = raised([] { SysConfig::initEPConnect(); });
        EXPECT_EQ(r.code, 999);
        EXPECT_NE(r.message.find("Function was not loadable: 'EpcCloseSession'"), std::string::npos) << r.message;
        errClear();
    }
    EXPECT_FALSE(SysConfig::needSlidingWindow());
}

TEST_F(BusLibrariesTest, AVxiDevicesWindowFollowsTheSlidingWindow) {
    EpcStandin standin(epc_none_path());
    ASSERT_TRUE(standin.loaded());
    SysConfig::epConnectLibraryName(epc_none_path());
    const auto savedBlockSize = [](std::uint32_t saved) {
        Owned<VXIDevice> device(VXIDevice::new_());
        const std::string text = "(blockSize " + std::to_string(saved) + ")";
        Owned<MemStream> in(MemStream::new_()->readFromMemory(sc_strdup(text.c_str())));
        in->nextKey();
        device->getFrom("blockSize", in.get());
        return device->blockSize();
    };
    standin.answer(0x80, 0);
    EXPECT_EQ(Owned<VXIDevice>(VXIDevice::new_())->blockSize(), 65536u);
    // The sliding window caps a saved size: 1048576 comes back as 65536. Without it, the saved 4 *
    // 65536 = 262144 further down is kept as it is.
    EXPECT_EQ(savedBlockSize(1048576), 65536u);
    standin.answer(8, 0);
    EXPECT_EQ(Owned<VXIDevice>(VXIDevice::new_())->blockSize(), 1048576u);
    EXPECT_EQ(savedBlockSize(4 * 65536), 4u * 65536);
}

}  // namespace
}  // namespace qel
