/*
 * Exercises the path a device's advanced settings take: an AdvancedEditor reads them from a device
 * into its public settings member, the test changes them there, and putAllConfigInto writes back
 * what the rules for address, conformance and editability let through. With a DeviceEditor in
 * between, applyAdvanced only holds the changed settings, accept passes them to the device, and
 * SysConfig carries them to the file and back. The tests work on the editors directly, with no
 * dialog on screen.
 */
#include "instio/advancedsettings.h"

#include <gtest/gtest.h>

#include <string>

#include "instio/deviceeditor.h"
#include "instio/gpibdevice.h"
#include "instio/gpiodevice.h"
#include "instio/iodevcreat.h"
#include "instio/iodriver.h"
#include "instio/rsdevice.h"
#include "instio/sysconfig.h"
#include "instio/tcpdevice.h"
#include "instio/tests/configfixture.h"
#include "instio/vxidevice.h"
#include "runtime/owned.h"
#include "runtime/scinstall.h"
#include "runtime/sctext.h"
#include "runtime/testsupport/raised.h"

namespace qel {
namespace {

class AdvancedSettingsTest : public ConfigTest {
protected:
    IODevCreat& manager() { return *IODevCreat::manager(); }
};

// A null page in the table means the interface has no page of its own, as for bus types 1 and 4.
// Both sides of the comparison turn null into "none", so a missing page matches only a missing
// page.
TEST_F(AdvancedSettingsTest, ThePagesFollowTheKindOfInterface) {
    const struct {
        int busType;
        const char* page;
        bool byteOrder, busInstrument;
    } cases[] = {
        {1, nullptr, true, true}, {4, nullptr, false, true}, {3, "Serial", true, false},
        {2, "GPIO", true, false}, {6, "Specific", true, false},
    };
    for (const auto& c : cases) {
        // Declared before the editor, which is built on a reference to it, so the device is
        // destroyed last in each pass.
        Owned<IODevice> device(static_cast<IODevice*>(SysConfig::newDeviceOfBusType(c.busType)));
        const AdvancedEditor editor(*device, 9, true);
        EXPECT_STREQ(editor.interfacePage() ? editor.interfacePage() : "none", c.page ? c.page : "none") << c.busType;
        EXPECT_EQ(editor.hasByteOrder(), c.byteOrder) << c.busType;
        EXPECT_EQ(editor.busInstrument(), c.busInstrument) << c.busType;
    }
}

// The second constructor argument is the address, and 0 counts as none. The device starts out
// live, yet the editor opened at 0 already shows live as false.
TEST_F(AdvancedSettingsTest, ADeviceWithoutAnAddressCannotBeLive) {
    Owned<GpibDevice> device(GpibDevice::new_());
    device->isLive(true);
    AdvancedEditor none(*device, 0, true);
    EXPECT_FALSE(none.settings.live);
    EXPECT_FALSE(none.liveEditable());
    // Sets the field despite liveEditable being false, to show that putAllConfigInto applies the
    // address rule itself and doesn't rely on the caller.
    none.settings.live = true;
    none.putAllConfigInto(*device);
    EXPECT_FALSE(device->isLive()) << "OFF is written back";

    // The address is fixed at construction, so the same device needs a new editor to be tried at
    // 714.
    AdvancedEditor addressed(*device, 714, true);
    addressed.settings.live = true;
    addressed.putAllConfigInto(*device);
    EXPECT_TRUE(device->isLive());
}

// IEEE 488.2 leaves binblock and learn strings as they were; with IEEE 488 "Not Config'd"
// clears the strings and "Configured" writes them with a learn-string size of 0.
TEST_F(AdvancedSettingsTest, ConformanceDecidesWhatBinblockAndLearnStringsKeep) {
    Owned<GpibDevice> device(GpibDevice::new_());
    device->binblockFormat(BusDevice::IBlock);
    device->uploadStateCmndStr("SET?");
    device->downloadStateCmndStr("SET ");
    device->stateSize(120);
    // learnConfigured isn't stored by the test: the editor finds it true for a device that has
    // learn strings.
    AdvancedEditor editor(*device, 714, true);
    EXPECT_TRUE(editor.settings.learnConfigured);
    EXPECT_TRUE(editor.learnStringsEditable());

    // Standard 1 is the IEEE 488.2 case. The settings now ask for cleared strings, but the write
    // leaves "SET?" and the size of 120 alone.
    editor.settings.standard = 1;
    editor.settings.binblock = BusDevice::TBlock;
    editor.settings.learnConfigured = false;
    EXPECT_FALSE(editor.binblockEditable());
    EXPECT_FALSE(editor.learnStringsEditable());
    editor.putAllConfigInto(*device);
    EXPECT_EQ(device->standard(), 1);
    EXPECT_STREQ(device->uploadStateCmndStr(), "SET?");
    EXPECT_EQ(device->stateSize(), 120);

    // The same editor still holds TBlock and learnConfigured false from the previous step.
    // Changing only the standard lets both take effect, and cleared strings read back as null, not
    // as empty text.
    editor.settings.standard = 0;
    editor.putAllConfigInto(*device);
    EXPECT_EQ(device->binblockFormat(), BusDevice::TBlock);
    EXPECT_EQ(device->uploadStateCmndStr(), nullptr);
    EXPECT_EQ(device->downloadStateCmndStr(), nullptr);

    editor.settings.learnConfigured = true;
    editor.settings.upload = "LRN?";
    editor.settings.download = "LRN ";
    editor.putAllConfigInto(*device);
    EXPECT_STREQ(device->uploadStateCmndStr(), "LRN?");
    EXPECT_STREQ(device->downloadStateCmndStr(), "LRN ");
    EXPECT_EQ(device->stateSize(), 0);
}

// With false as the third argument the editor only shows the device. Its settings can still be
// changed in memory, but putAllConfigInto writes none of them: 300 is dropped and the baud rate
// stays 9600.
TEST_F(AdvancedSettingsTest, ShownDevicesTakeNothing) {
    Owned<RSDevice> device(RSDevice::new_());
    AdvancedEditor shown(*device, 9, false);
    shown.settings.baudRate = 300;
    shown.settings.description = "never";
    shown.putAllConfigInto(*device);
    EXPECT_EQ(device->baudRate(), 9600);
    EXPECT_STREQ(device->modelName(), "");
}

// The advanced settings of an edit reach the configured instrument only with the device
// dialog's OK, and from there the file.
TEST_F(AdvancedSettingsTest, AppliedSettingsAreWrittenOnOkAndSaved) {
    auto* meter = RSDevice::new_();
    manager().addDeviceNamedAt(meter, "meter", 9);
    {
        // The inner scope ends this editor without accept, which is what Cancel amounts to here.
        DeviceEditor cancelled(*meter);
        AdvancedEditor edited = cancelled.advanced();
        edited.settings.baudRate = 19200;
        cancelled.applyAdvanced(edited);
        EXPECT_EQ(cancelled.advanced().settings.baudRate, 19200) << "shown again when reopened";
    }
    EXPECT_EQ(meter->baudRate(), 9600) << "the device dialog's Cancel drops them";

    DeviceEditor bad(*meter);
    AdvancedEditor wrong = bad.advanced();
    wrong.settings.stopBits = 3;
    // Three stop bits raise 401 inside applyAdvanced, before anything is held, so advancedApplied
    // stays false.
    EXPECT_EQ(raisedCode([&] { bad.applyAdvanced(wrong); }), 401);
    // Clears the error just provoked, so that it isn't still pending in the steps that follow.
    errClear();
    EXPECT_FALSE(bad.advancedApplied());

    DeviceEditor editor(*meter);
    AdvancedEditor edited = editor.advanced();
    AdvancedSettings& s = edited.settings;
    s.description = "DMM 3";
    s.timeout = 2.5;
    s.lsbFirst = false;
    s.readTerm = "\r";
    s.eolSequence = "\r\n";
    s.baudRate = 19200;
    s.charSize = 7;
    s.stopBits = 2;
    s.parity = 2;
    s.handshake = 3;
    s.recvBufferSize = 1024;
    s.subAddress = "2";
    s.errorChecking = false;
    edited.idFileChosen(folder.file("meter.cid"));
    editor.applyAdvanced(edited);
    editor.accept();
    // The order matters: save first, then empty the device and driver lists, then read. Without
    // the emptying, the lookup by name could find the device still in memory and prove nothing
    // about the file.
    SysConfig::writeSysConfig();
    IOPath::clearConfigList();
    IODriver::removeAll();
    SysConfig::readSysConfig();

    // Looked up afresh, since meter belongs to the list that was cleared. The cast gives null for
    // a missing device or one of another type, and the ASSERT stops the test before it is
    // dereferenced.
    auto* read = dynamic_cast<RSDevice*>(IOPath::atName("meter"));
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->modelName(), "DMM 3");
    EXPECT_EQ(read->timeout(), 2.5);
    EXPECT_FALSE(static_cast<IOBuffer*>(read)->littleEndianDevice());
    EXPECT_STREQ(read->readTermStr(), "\r");
    EXPECT_STREQ(read->eolSequence(), "\r\n");
    EXPECT_EQ(read->baudRate(), 19200);
    EXPECT_EQ(read->charSize(), 7);
    EXPECT_EQ(read->stopBits(), 2);
    EXPECT_EQ(read->parity(), 2);
    EXPECT_EQ(read->handshake(), 3) << "RTS/CTS";
    EXPECT_EQ(read->recvBufferSize(), 1024);
    EXPECT_EQ(read->idFileName(), folder.file("meter.cid")) << "outside the driver folder: the whole path";
    EXPECT_STREQ(read->subAddress(), "2");
    EXPECT_FALSE(read->errorChecking());
    EXPECT_TRUE(read->isIncremental());
}

// The driver folder is "xoids" below installDir, so "xoids/maker/dvm.cid" is kept as
// "maker/dvm.cid".
TEST_F(AdvancedSettingsTest, ADriverFileInTheDriverFolderIsNamedRelativeToIt) {
    // installDir is a global shared with other tests, so the old pointer is put back at the end.
    // The check in between is an EXPECT, which lets the restore run even when it fails.
    char* savedInstall = installDir;
    installDir = sc_strdup(folder.path().c_str());
    Owned<GpibDevice> device(GpibDevice::new_());
    AdvancedEditor editor(*device, 714, true);
    editor.idFileChosen(folder.file("xoids/maker/dvm.cid"));
    EXPECT_EQ(editor.settings.idFile, "maker/dvm.cid");
    sc_free(installDir);
    installDir = savedInstall;
}

// Starts from bus type 3 at address 9 with a timeout of 7 applied. Changing to type 6 discards the
// held settings at once, and accept then returns a TcpDevice whose timeout isn't 7.
TEST_F(AdvancedSettingsTest, AnotherInterfaceTypeDropsTheAppliedSettings) {
    DeviceEditor editor(3, 9, "");
    AdvancedEditor edited = editor.advanced();
    edited.settings.timeout = 7;
    editor.applyAdvanced(edited);
    editor.busTypeChanged(6);
    EXPECT_FALSE(editor.advancedApplied());
    editor.addressChanged(20);
    IODevice* stored = editor.accept();
    EXPECT_NE(dynamic_cast<TcpDevice*>(stored), nullptr);
    EXPECT_NE(stored->timeout(), 7);
}

}  // namespace
}  // namespace qel
