/*
 * Exercises the instrument manager on simulated buses and compares its tree, the devices' states
 * and the reported outcome. A test typically configures devices, selects a tree item and calls
 * refreshDevice, whose scope follows the selection: the root searches the buses, an interface only
 * its own bus, and an instrument is identified by itself. State 0 means not confirmed, 1 confirmed
 * by an answer, 2 found by a search. The suite shares the buses and the attached library. Whether
 * the manager has saved is remembered for the whole process, so the first test must run before one
 * that saves.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "probe/tests/probedbuses.h"
#include "instio/deviceuser.h"
#include "instio/gpibdevice.h"
#include "instio/iodevcreat.h"
#include "instio/iodriver.h"
#include "instio/rsdevice.h"
#include "instio/sysconfig.h"
#include "instio/tcpdevice.h"
#include "instio/tests/configfixture.h"
#include "instio/tests/instrumentuser.h"
#include "instio/tests/visastandin.h"
#include "runtime/classrecord.h"
#include "runtime/errors.h"
#include "runtime/nvlist.h"
#include "runtime/scinstall.h"
#include "runtime/sctext.h"
#include "runtime/testsupport/tempfolder.h"
#include "runtime/testsupport/raised.h"

namespace qel {
const char* qelsimPath();
const char* tarqLibraryPath();
const char* busprobeLibraryPath();
const char* busprobeScriptPath();
const char* visa_none_path();

QEL_DEFINE_CLASS(InstrumentUser, nullptr);

namespace {

// "interface: item (image)" for every instrument of the tree, in tree order.
std::vector<std::string> treeLines(IODevCreat& manager) {
    std::vector<std::string> lines;
    for (const auto& intf : manager.tree().root().children) {
        // An interface without instruments still gives one line, such as "Serial9:", so an empty
        // bus shows in the comparison.
        if (intf->children.empty()) lines.push_back(intf->text + ":");
        for (const auto& item : intf->children)
            lines.push_back(intf->text + ": " + item->text + " (" + std::to_string(item->image) + ")");
    }
    return lines;
}

// Matches the whole text, so an instrument is found as "far(M@501)", not as "far". The item
// returned belongs to the tree; null means no match.
ManagerItem* itemNamed(IODevCreat& manager, const std::string& text) {
    for (const auto& intf : manager.tree().root().children) {
        if (intf->text == text) return intf.get();
        for (const auto& item : intf->children)
            if (item->text == text) return item.get();
    }
    return nullptr;
}

// The tree shows select code and address as one number, select code times 100 plus address: 7 and
// 3 give 703.
GpibDevice* configureGpib(const char* name, int selectCode, int address, const char* model, int state) {
    auto* device = GpibDevice::new_();
    device->deviceAddress(address);
    device->modelName(model);
    IODevCreat::manager()->addDeviceNamedAt(device, name, selectCode);
    device->configState(static_cast<std::int16_t>(state));
    return device;
}

class InstrumentManager : public ConfigTest {
protected:
    static void SetUpTestSuite() {
        buses = new probetest::ProbedBuses(qelsimPath(), busprobeScriptPath(), tarqLibraryPath());
        // The name has to be set before initTarq, which attaches the library by it.
        SysConfig::tarqLibraryName(tarqLibraryPath());
        SysConfig::initTarq();
        InstrumentFinder::libraryName(busprobeLibraryPath());
    }
    static void TearDownTestSuite() {
        SysConfig::tarqLibraryName("libtarq.so.1");
        delete buses;
        buses = nullptr;
    }
    IODevCreat& manager() { return *IODevCreat::manager(); }

    static probetest::ProbedBuses* buses;
};
probetest::ProbedBuses* InstrumentManager::buses = nullptr;

// First: the manager has not saved in this process yet.
TEST_F(InstrumentManager, BeforeTheFirstSaveEveryFillingShowsInstrumentsNotConfirmed) {
    ASSERT_FALSE(IODevCreat::savedOnce());
    // Starts as confirmed, so the 0 seen below can only come from filling the tree.
    GpibDevice* dvm = configureGpib("dvm", 7, 3, "X100", 1);
    manager().populateTreeView();
    EXPECT_EQ(dvm->configState(), 0);
    EXPECT_EQ(manager().tree().itemOf(dvm)->image, imageConfigured);
}

TEST_F(InstrumentManager, FindOnTheRootListsEveryBusWithItsInstrumentsAndIdentities) {
    ASSERT_EQ(treeLines(manager()), std::vector<std::string>{});
    const FindOutcome outcome = manager().refreshDevice(true);
    EXPECT_EQ(outcome.important, "");
    EXPECT_EQ(outcome.error, 0) << outcome.errorText;
    EXPECT_TRUE(manager().configChanged());
    // LAN units are no interface of the tree; the serial line has no bus to scan.
    const std::vector<std::string> expected{
        "Serial9:",
        "Xo-IB7: newDevice(ATX100@703) (2)",
        "Xo-IB7: newDevice2(SSCOPE-2@705) (2)",
        "Xo-IB7: newDevice3(BWCT-9@722) (2)",
        "Xo-IB8: newDevice4(SLM-1@804) (2)",
        "Xo-IB8: newDevice5(SLS-2@806) (2)",
        "Xo-IB8: newDevice6(SSS-3@808) (2)",
    };
    // Numbering of the new names runs on across the buses, and the first name carries no number.
    EXPECT_EQ(treeLines(manager()), expected);
    auto* found = dynamic_cast<GpibDevice*>(IOPath::atName("newDevice3"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->selectCode(), 7);
    EXPECT_EQ(found->deviceAddress(), 22);
    EXPECT_EQ(found->configState(), 2);
}

TEST_F(InstrumentManager, ASecondFindConfirmsTheLiveAndDropsOnlyUnusedFoundOnesThatAreGone) {
    configureGpib("dvm", 7, 3, "X100", 0);  // configured, answers
    GpibDevice* gone = configureGpib("gone", 7, 9, "OLD", 0);
    GpibDevice* ghost = configureGpib("ghost", 7, 11, "", 0);
    GpibDevice* kept = configureGpib("kept", 7, 12, "", 0);
    // No scan reaches an instrument on a socket of its own: it stays, not confirmed.
    auto* socket = TcpDevice::new_();
    manager().addDeviceNamedAt(socket, "probe", 20);
    // Marks survive a filling of the tree once the manager has saved.
    manager().saveConfig();
    gone->configState(1);   // live before, silent now
    ghost->configState(2);  // an earlier search's, gone, unused
    kept->configState(2);   // an earlier search's, gone, used
    socket->configState(1);
    InstrumentUser* user = InstrumentUser::new_();
    // The name differs from the device's in case only; the use still counts and keeps the silent
    // device in the tree.
    user->device = "KEPT";
    manager().addDependent(user);
    manager().populateTreeView();

    manager().refreshDevice(true);
    // dvm goes from 0 to 1 but keeps its configured model X100, although the instrument at 703
    // identifies itself as ATX100. The silent gone drops to 0 and stays, because its mark was not
    // that of a found device. ghost has disappeared, while kept remains at 2. New devices are
    // numbered from the start again, since those names are free here.
    const std::vector<std::string> expected{
        "Serial9:",
        "TCP20: probe(@20) (0)",
        "Xo-IB7: dvm(X100@703) (1)",
        "Xo-IB7: gone(OLD@709) (0)",
        "Xo-IB7: kept(@712) (2)",
        "Xo-IB7: newDevice(SSCOPE-2@705) (2)",
        "Xo-IB7: newDevice2(BWCT-9@722) (2)",
        "Xo-IB8: newDevice3(SLM-1@804) (2)",
        "Xo-IB8: newDevice4(SLS-2@806) (2)",
        "Xo-IB8: newDevice5(SSS-3@808) (2)",
    };
    EXPECT_EQ(treeLines(manager()), expected);
    EXPECT_EQ(IOPath::atName("ghost"), nullptr) << "removed from the configuration";
    EXPECT_EQ(dynamic_cast<IODevice*>(IOPath::atName("dvm"))->configState(), 1);
    EXPECT_EQ(dynamic_cast<IODevice*>(IOPath::atName("gone"))->configState(), 0);
    // The manager has to let go of the user before it is freed, or it would be left with a
    // dangling pointer.
    manager().removeDependent(user);
    user->free();
}

TEST_F(InstrumentManager, FindOnAnInterfaceScansOnlyThatBus) {
    configureGpib("dvm", 8, 4, "M", 0);
    // Nothing answers at address 30, so the scan leaves this one unconfirmed and, as its mark is
    // not 2, in place.
    configureGpib("stale", 8, 30, "M", 0);
    manager().tree().select(itemNamed(manager(), "Xo-IB8"));
    const FindOutcome outcome = manager().refreshDevice(true);
    EXPECT_EQ(outcome.important, "");
    // No Xo-IB7 line appears, because that bus has no configured device here and was not scanned.
    // The instrument at 804 becomes no new device, since dvm already has that address.
    const std::vector<std::string> expected{
        "Xo-IB8: dvm(M@804) (1)",
        "Xo-IB8: newDevice(SLS-2@806) (2)",
        "Xo-IB8: newDevice2(SSS-3@808) (2)",
        "Xo-IB8: stale(M@830) (0)",
    };
    EXPECT_EQ(treeLines(manager()), expected);

    // A GPIB interface the unit table does not have.
    configureGpib("far", 5, 1, "M", 0);
    // far was added after the search, and Xo-IB5 has to be in the tree before it can be selected.
    manager().populateTreeView();
    manager().tree().select(itemNamed(manager(), "Xo-IB5"));
    EXPECT_EQ(manager().refreshDevice(true).important, "The interface does not exist.");
    EXPECT_EQ(itemNamed(manager(), "far(M@501)")->image, imageConfigured);
}

TEST_F(InstrumentManager, AutoConfigureIdentifiesTheSelectedInstrument) {
    GpibDevice* scope = configureGpib("scope", 7, 5, "", 0);
    // No instrument answers at 717; starting from 1 makes the fall to 0 visible.
    GpibDevice* silent = configureGpib("silent", 7, 17, "", 1);
    manager().populateTreeView();

    manager().tree().select(manager().tree().itemOf(scope));
    EXPECT_EQ(manager().buttons().find, "Auto Configure");
    const FindOutcome answered = manager().refreshDevice(true);
    EXPECT_EQ(answered.important, "");
    // A driver that is not found is a remark in the result, not a failure: the identity and
    // address are stored all the same.
    EXPECT_EQ(answered.result, "QEL panel driver not found. Plug&play driver not found. ");
    EXPECT_STREQ(scope->modelName(), "SSCOPE-2");
    EXPECT_STREQ(scope->idnName(), "SSCOPE-2");
    EXPECT_STREQ(scope->vxippAddrString(), "GPIB0::5::INSTR");
    EXPECT_EQ(scope->configState(), 1);
    EXPECT_EQ(manager().tree().itemOf(scope)->text, "scope(SSCOPE-2@705)");

    manager().tree().select(manager().tree().itemOf(silent));
    EXPECT_EQ(manager().refreshDevice(true).important, "The instrument did not respond or timed out.");
    EXPECT_EQ(silent->configState(), 0);

    // Refused at the question: not confirmed, and nothing said.
    scope->configState(1);
    manager().tree().select(manager().tree().itemOf(scope));
    const FindOutcome refused = manager().refreshDevice(true, [](const IODevice&, void*) { return false; });
    EXPECT_EQ(refused.important, "");
    EXPECT_EQ(scope->configState(), 0);
    EXPECT_EQ(manager().tree().itemOf(scope)->image, imageConfigured);
}

// A driver file of the install directory's driver folder that fits the product name is
// configured; one already configured stays.
TEST_F(InstrumentManager, AutoConfigurePicksThePanelDriverFile) {
    TempFolder install;
    std::filesystem::create_directories(install.file("xoids"));
    // Empty files suffice, as the choice goes by name. SSCOPE-2 fits sscope-2.cid without regard
    // to case, while sscope-x.cid shares just the start.
    install.write("xoids/sscope-x.cid", "");
    install.write("xoids/sscope-2.cid", "");
    // installDir is a process-wide pointer, so the old one is kept and put back at the end.
    char* savedInstall = installDir;
    installDir = sc_strdup(install.path().c_str());
    GpibDevice* scope = configureGpib("scope", 7, 5, "", 0);
    // Has the same address as scope, so both reach the same instrument and differ only in what is
    // already configured.
    GpibDevice* kept = configureGpib("kept", 7, 5, "", 0);
    kept->idFileName("own.cid");
    kept->vxippPrefix("own");
    kept->vxippAddrString("GPIB0::5::INSTR");
    manager().populateTreeView();

    manager().tree().select(manager().tree().itemOf(scope));
    FindOutcome outcome = manager().refreshDevice(true);
    EXPECT_EQ(outcome.result, "QEL panel driver configured. Plug&play driver not found. ");
    EXPECT_STREQ(scope->idFileName(), "sscope-2.cid");
    EXPECT_STREQ(scope->vxippAddrString(), "GPIB0::5::INSTR");
    manager().tree().select(manager().tree().itemOf(kept));
    // Driver file, prefix and address are all present, so there is nothing to report.
    EXPECT_EQ(manager().refreshDevice(true).result, "");
    EXPECT_STREQ(kept->idFileName(), "own.cid");
    EXPECT_STREQ(kept->vxippPrefix(), "own");

    // The driver folder whose name holds the model's.
    std::filesystem::create_directories(install.file("vxipnp/linux/bin"));
    std::filesystem::create_directories(install.file("vxipnp/linux/simscope-2"));
    const ScopedEnv framework("VXIPNPPATH", install.file("vxipnp").c_str());
    manager().tree().select(manager().tree().itemOf(scope));
    outcome = manager().refreshDevice(true);
    // The panel driver is not mentioned this time, because the earlier run already configured it.
    EXPECT_EQ(outcome.result, "Plug&play driver configured. ");
    EXPECT_STREQ(scope->vxippPrefix(), "simscope-2");
    sc_free(installDir);
    installDir = savedInstall;
}

// The VISA library says which of its interfaces serves select code 7.
TEST_F(InstrumentManager, AutoConfigureAddressesTheInstrumentOnTheInterfaceVisaNames) {
    const VisaStandin visa(visa_none_path());
    // The number after @ is the select code. scope is on 7, so the second entry fits and gives
    // GPIB1; the first belongs to select code 14.
    visa.resources("GPIB0::5::INSTR@14;GPIB1::5::INSTR@7");
    SysConfig::visaLibraryName(visa_none_path());
    GpibDevice* scope = configureGpib("scope", 7, 5, "", 0);
    manager().populateTreeView();
    manager().tree().select(manager().tree().itemOf(scope));
    manager().refreshDevice(true);
    SysConfig::visaLibraryName("libvisa.so.0");
    EXPECT_STREQ(scope->vxippAddrString(), "GPIB1::5::INSTR");
}

TEST_F(InstrumentManager, AReportedInterfaceThatConflictsEndsTheSearch) {
    manager().tree();
    InterfaceSlot& slot = manager().tree().slots().at(manager().tree().slots().firstEmpty());
    // Claims select code 7 for a serial channel of this host, while the search reports the GPIB
    // bus Xo-IB7 on the same code; the two kinds of interface cannot share it.
    slot = {3, 7, false, InterfaceSlots::thisHost};
    const FindOutcome outcome = manager().refreshDevice(true);
    EXPECT_EQ(outcome.error, 801);
    EXPECT_NE(outcome.errorText.find("I/O channel Serial7 conflicts with interface hardware Xo-IB7 "), std::string::npos)
        << outcome.errorText;
    // The list may be null, which counts as empty. A conflict leaves the configuration as it was,
    // without a partial result.
    EXPECT_EQ(IOPath::configList() ? IOPath::configList()->size() : 0, 0) << "nothing merged";
}

}  // namespace
}  // namespace qel
