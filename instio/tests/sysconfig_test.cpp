/*
 * Checks how the I/O configuration is written to a file, read back and kept consistent. Devices
 * enter through the IODevCreat manager, SysConfig turns them into text, and reading that text
 * creates entries that IOPath::atName then finds. Further tests cover damaged entries, a write
 * that is killed, conflicting select codes and the notices sent to dependents. Two helper classes
 * record notices and cautions, and the tests must detach them before they are destroyed.
 */
#include "instio/sysconfig.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "instio/iodevcreat.h"
#include "instio/iodriver.h"
#include "instio/ppdevice.h"
#include "instio/rsdevice.h"
#include "instio/tests/configfixture.h"
#include "runtime/classrecord.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "runtime/sctext.h"
#include "runtime/strarray.h"
#include "runtime/testsupport/golden.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/tempfolder.h"
#include "runtime/testsupport/testpaths.h"

namespace qel {

// Records the aspects it hears.
class AspectRecorder : public DepObject {
    QEL_CLASS(AspectRecorder, DepObject)
public:
    // Keeps only the aspect part of the change, in order of arrival, so a test can check both the
    // number and the kind of notices.
    void updateBecauseChangedAt(Object*, Change change, int) override { aspects.push_back(aspectOf(change)); }
    std::vector<int> aspects;
};
QEL_DEFINE_CLASS(AspectRecorder, nullptr);

// Keeps each caution with its information lines while it is the error reporter.
class CautionLines : public ClassRecord {
public:
    // Joins the caution and its information lines with newlines: text "T" with lines "A" and "B"
    // is kept as "T\nA\nB". The loop also copes with a caution that has no lines, where
    // cautionInfo is null.
    void reportCautionIn(const char* text, Object*) override {
        std::string all = text;
        for (int i = 0; errorState.cautionInfo && i < errorState.cautionInfo->size(); ++i)
            all += std::string("\n") + errorState.cautionInfo->strAt(i);
        // The lines are released once copied, so that they do not turn up again under the next
        // caution.
        errReleaseLines(errorState.cautionInfo);
        cautions.push_back(all);
    }
    std::vector<std::string> cautions;
};

namespace {

class SysConfigTest : public ConfigTest {
protected:
    // Reads the text as if it came from a file called qel.io, the name that the cautions then
    // quote. The stream gets a heap copy because the string's own memory belongs to the caller.
    void readText(const std::string& text) {
        Owned<MemStream> in(MemStream::new_());
        in->readFromMemory(sc_strdup(text.c_str()));
        SysConfig::readSysConfigFrom(in.get(), "qel.io");
    }
    // Sets up one serial device and one plug-and-play entry. The baud rate differs from the 9600
    // that a new serial device starts with, so a setting lost on the way through the file shows
    // up.
    void configure() {
        auto* meter = RSDevice::new_();
        meter->baudRate(19200)->parity(2)->handshake(3);
        meter->modelName("M1");
        meter->idnName("Sim,DVM,1");
        meter->timeout(2.5);
        IODevCreat::manager()->addDeviceNamedAt(meter, "meter", 9);
        auto* entry = PPDevice::new_();
        entry->vxippPrefix("dmm4000")->performReset(false);
        IODevCreat::manager()->addDeviceNamedAt(entry, "pp", 0);
    }
};

TEST_F(SysConfigTest, TheConfigurationIsWrittenAndReadBackAlike) {
    configure();
    SysConfig::writeSysConfig();
    const std::string written = fileText(SysConfig::configFilePath());
    expectGolden(std::string(testDataDir()) + "/qelio.txt", written);
    SysConfig::readSysConfig();
    // Looked up by name again, because the read makes its entries from the file; pointers from
    // before it should not be reused.
    auto* meter = dynamic_cast<RSDevice*>(IOPath::atName("meter"));
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->baudRate(), 19200);
    EXPECT_EQ(meter->selectCode(), 9);
    EXPECT_STREQ(meter->modelName(), "M1");
    ASSERT_NE(dynamic_cast<PPDevice*>(IOPath::atName("pp")), nullptr);
    // Writing the reread configuration as text once more also catches differences in settings not
    // compared one by one.
    EXPECT_EQ(SysConfig::sysConfigText(), written);
}

TEST_F(SysConfigTest, TheFirstWriteMakesTheConfigurationFolder) {
    configure();
    // Two folder levels are missing here, so the write has to make both before it can create the
    // file.
    SysConfig::configFilePath(folder.file("fresh/qel/qel.io"));
    SysConfig::writeSysConfig();
    SysConfig::readSysConfig();
    EXPECT_NE(IOPath::atName("meter"), nullptr);
}

TEST_F(SysConfigTest, AWriteKilledHalfWayLeavesTheOldFile) {
    configure();
    SysConfig::writeSysConfig();
    const std::string before = fileText(SysConfig::configFilePath());
    // Many entries make a file far past the child's size limit: the write dies in it.
    for (int i = 0; i < 400; ++i)
        IODevCreat::manager()->addDeviceNamedAt(RSDevice::new_(), ("more" + std::to_string(i)).c_str(), 10);
    // Makes sure that the new text is far larger than the limit; otherwise the child could finish
    // its write and prove nothing.
    ASSERT_GT(SysConfig::sysConfigText().size(), 4 * before.size());
    // The child works on its own copy of the configuration and takes the size limit alone, so the
    // parent can go on and inspect the file.
    const pid_t child = ::fork();
    if (child == 0) {
        // Soft and hard limit are both the size of the old file. Writing beyond it raises SIGXFSZ,
        // whose default action ends the process in the middle of the write. If the write got
        // through, _exit would give a normal status and the check below would fail.
        const rlimit limit{before.size(), before.size()};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        SysConfig::writeSysConfig();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // WTERMSIG has a meaning only for a child ended by a signal, so this must hold first.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(fileText(SysConfig::configFilePath()), before);
}

TEST_F(SysConfigTest, AFaultyEntryCostsOnlyItself) {
    CautionLines recorder;
    ClassRecord* reporter = errorState.errorReporter;
    errorState.errorReporter = &recorder;
    // Entries a and f are sound, and f comes last to show that reading goes on after the failures.
    // In b the channel precedes the type, c names an interface that is not enabled, and d and e
    // hold values that are refused. The other and iochannel blocks are passed over without a
    // caution, which leaves four.
    readText("(other (x 1))\n(sysconfig\n"
             "(iochannel (x 1))\n"
             "(iodevice \"a\" (type \"Serial\") (channel 9))\n"
             "(iodevice \"b\" (channel 9) (type \"Serial\"))\n"
             "(iodevice \"c\" (type \"gpib\") (channel 7))\n"
             "(iodevice \"d\" (type \"Serial\") (stopBits 3))\n"
             "(iodevice \"e\" (type \"Serial\") (parity \"weird\"))\n"
             "(iodevice \"f\" (type \"Serial\") (channel 10))\n"
             ")\n");
    for (const char* name : {"a", "f"}) EXPECT_NE(IOPath::atName(name), nullptr) << name;
    for (const char* name : {"b", "c", "d", "e"}) EXPECT_EQ(IOPath::atName(name), nullptr) << name;
    // Put back before the first ASSERT, which would return at once and leave the global pointer on
    // a destroyed recorder.
    errorState.errorReporter = reporter;
    // Each names the file, the entry and why it was not loaded.
    ASSERT_EQ(recorder.cautions.size(), 4u);
    EXPECT_EQ(recorder.cautions[0].rfind("Error reading qel.io configuration file\nEntry \"b\": ", 0), 0u) << recorder.cautions[0];
    EXPECT_NE(recorder.cautions[0].find("type"), std::string::npos) << recorder.cautions[0];
    // Entry b stands on the fifth line of the text, counting the other, sysconfig and iochannel
    // lines and entry a before it.
    EXPECT_NE(recorder.cautions[0].find("Near line: 5"), std::string::npos) << recorder.cautions[0];
    EXPECT_EQ(recorder.cautions[1], "gpib interface type in Xo Qel I/O configuration file not enabled.\nDevice will not be loaded.");
    for (int k : {2, 3}) {
        const std::string entry = k == 2 ? "Entry \"d\": " : "Entry \"e\": ";
        EXPECT_EQ(recorder.cautions[k].rfind("Error reading qel.io configuration file\n" + entry, 0), 0u) << recorder.cautions[k];
        // 40 is the length of the heading, 39 characters and a newline, so anything longer than
        // heading plus entry name holds a reason.
        EXPECT_GT(recorder.cautions[k].size(), 40 + entry.size()) << recorder.cautions[k];  // a reason follows
    }
}

TEST_F(SysConfigTest, ASelectCodeHeldByAnotherKindIsRefused) {
    IODevCreat::manager()->addDeviceNamedAt(RSDevice::new_(), "serial", 9);
    // A plug-and-play entry is no interface of its own: binding one names the conflict.
    auto* entry = PPDevice::new_();
    // This entry is never handed to the manager, so the test has to free it.
    Owned<PPDevice> held(entry);
    EXPECT_EQ(raisedCode([&] { held->ioChannel(IODriver::atChannel(9)); }), 801);
    EXPECT_EQ(raisedCode([] { IODevCreat::createDefaultDriverDefaultIdFileBusType("scope", nullptr, 1); }), 801);
}

TEST_F(SysConfigTest, DependentsHearEveryChangeOfTheConfiguration) {
    Owned<AspectRecorder> watcher(AspectRecorder::new_());
    IODevCreat* manager = IODevCreat::manager();
    manager->addDependent(watcher.get());
    EXPECT_EQ(IODevCreat::myDependentList()->size(), 1);
    manager->addDeviceNamedAt(RSDevice::new_(), "meter", 9);
    // Names are compared without regard to case, so METER clashes with meter even at another
    // select code.
    EXPECT_EQ(raisedCode([&] { manager->addDeviceNamedAt(RSDevice::new_(), "METER", 10); }), 801);
    errClear();
    EXPECT_TRUE(manager->removeDeviceNamed("meter"));
    // One notice for the add and one for the removal; the refused add sends none.
    EXPECT_EQ(watcher->aspects, (std::vector<int>{12, 12}));
    EXPECT_TRUE(manager->configChanged());
    // Must happen before watcher is destroyed, or the list would keep a pointer to it. With its
    // last member gone the list itself is dropped, so null is expected and not an empty list.
    manager->removeDependent(watcher.get());
    EXPECT_EQ(IODevCreat::myDependentList(), nullptr);
}

TEST_F(SysConfigTest, SelectCodesAndTypeTexts) {
    EXPECT_EQ(SysConfig::driverClassForSelectCode(7), 1);
    EXPECT_EQ(SysConfig::driverClassForSelectCode(12), 4);
    EXPECT_EQ(SysConfig::driverClassForSelectCode(17), 3);
    // Codes 13 and 16 belong to no driver class and raise an error, while an unknown type text
    // below just gives 0.
    for (int code : {13, 16}) EXPECT_EQ(raisedCode([&] { SysConfig::driverClassForSelectCode(code); }), 313);
    EXPECT_EQ(SysConfig::busTypeForText("XOIB"), 1);
    EXPECT_EQ(SysConfig::busTypeForText("gpib"), 0);
    // The text given out has a hyphen and mixed case, yet "XOIB" is accepted for the same type.
    EXPECT_STREQ(SysConfig::textForBusType(1), "Xo-IB");
}

}  // namespace
}  // namespace qel
