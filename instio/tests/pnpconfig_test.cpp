/*
 * Tests the plug-and-play side of an instrument's settings: the VISA resource strings, the search
 * for driver folders, and the two editors that change them. Free functions translate between
 * sub-addresses and resource strings and match driver folders to instrument names. AdvancedEditor
 * loads a device's driver, address and init() switches into its settings and writes them back with
 * putAllConfigInto(); DeviceEditor wraps one and keeps its address in step with the device
 * address. Both consult the manager's dependents, so an object in use must be registered there
 * before an editor acts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "instio/advancedsettings.h"
#include "instio/deviceeditor.h"
#include "instio/gpibdevice.h"
#include "instio/iodevcreat.h"
#include "instio/pnpaddress.h"
#include "instio/pnpdrivers.h"
#include "instio/rsdevice.h"
#include "instio/tests/configfixture.h"
#include "instio/tests/instrumentuser.h"
#include "instio/vxidevice.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/tempfolder.h"

namespace qel {
namespace {

TEST(PnpAddress, ResourceStringsOnTheDefaultInterfaces) {
    // A GPIB sub-address with a secondary part is a device behind a GPIB-VXI interface: 905 is
    // primary 9, secondary 5, and 5 times 8 gives logical address 40. Serial needs no sub-address,
    // and kinds 2 and 6 have no resource string.
    const struct {
        int busType, sub;
        const char* text;
    } cases[] = {
        {1, 9, "GPIB0::9::INSTR"}, {1, 905, "GPIB-VXI0::40::INSTR"}, {4, 28, "VXI0::28::INSTR"},
        {3, 0, "ASRL0::INSTR"},    {2, 0, ""},                       {6, 20, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(getAddrString(c.busType, c.sub), c.text) << c.busType << " " << c.sub;
}

TEST(PnpAddress, LeadingZerosGoFromTheFieldsAfterTheInterface) {
    // The interface field keeps its zeros, as in GPIB00 and ASRL01. Later fields lose them if they
    // are pure digits, so 0a stays, and a field of zeros keeps one: 00 becomes 0.
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"GPIB0::007::INSTR", "GPIB0::7::INSTR"}, {"GPIB0::0::INSTR", "GPIB0::0::INSTR"},
        {"GPIB0::00::INSTR", "GPIB0::0::INSTR"},  {"GPIB00::09::05::INSTR", "GPIB00::9::5::INSTR"},
        {"VXI0::0a::INSTR", "VXI0::0a::INSTR"},  {"ASRL01", "ASRL01"},
        {"GPIB0::", "GPIB0::"},                   {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(removeLeading0(c.typed), c.stored) << c.typed;
}

TEST(PnpAddress, ATypedResourceStringGivesTheSubAddress) {
    // This is the reverse of getAddrString(), starting from the present sub-address, which is
    // returned unchanged when the text does not fit. For 905, logical address 48 is divided by 8
    // into secondary 6, and the primary 9 is kept, giving 906. Numbers out of range, or too long
    // to convert, change nothing.
    const struct {
        int busType, selectCode, sub;
        const char* typed;
        int taken;
    } cases[] = {
        {1, 7, 9, "GPIB0::12::INSTR", 12},
        {1, 7, 9, "GPIB0::31::INSTR", 9},          // no primary address 31
        {1, 7, 9, "GPIB0::12::3::INSTR", 9},       // a secondary without a GPIB-VXI interface
        {1, 7, 905, "GPIB-VXI0::48::INSTR", 906},  // logical address 48 is secondary 6
        {1, 7, 905, "GPIB1::9::7::INSTR", 907},
        {1, 7, 905, "GPIB1::9::INSTR", 9},  // no secondary: a plain GPIB address
        {4, 16, 28, "VXI0::40::INSTR", 40},
        {4, 16, 28, "VXI0::256::INSTR", 28},
        {3, 9, 0, "ASRL1::INSTR", 0},
        {1, 0, 9, "GPIB0::12::INSTR", 9},  // select code 0: nothing changes
        {1, 7, 9, "", 9},
        {1, 7, 9, "GPIB0", 9},
        {1, 7, 9, "GPIB0::INSTR", 9},
        {1, 7, 9, "GPIB0::99999999999999999999::INSTR", 9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(changeTarqAddr(c.busType, c.selectCode, c.sub, c.typed), c.taken) << c.typed << " from " << c.sub;
}

TEST(PnpDrivers, ANameFitsByItselfOrItsNumericPart) {
    // Names are compared without regard to case, first whole and then by their digits. So ab1234
    // fits AB1234A, and even xx1234 fits ZZ1234, whose letters differ; ab99 fails because 99 is
    // not 1234. A null name fits nothing.
    const struct {
        const char* folder;
        const char* name;
        bool fits;
    } cases[] = {
        {"qsdvm", "QSDVM", true},   {"ab1234", "AB1234A", true}, {"hp34401", "34401A", true},
        {"xx1234", "ZZ1234", true}, {"ab12", "XYZ", false},      {"ab99", "AB1234A", false},
        {"qsdvm", nullptr, false},  {"x12", "12-B", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(subStringOf(c.folder, c.name), c.fits) << c.folder << " " << (c.name ? c.name : "nil");
}

// Driver folders in the framework's folder: the page offers those with their function
// panel file; Auto Configure may name any driver folder.
class PnpFolderTest : public ConfigTest {
protected:
    void SetUp() override {
        // The base class comes first, as the folders below are made inside its folder.
        ConfigTest::SetUp();
        for (const char* f : {"vxipnp/linux/bin", "vxipnp/linux/support", "vxipnp/linux/ab1234", "vxipnp/linux/qsdvm"})
            std::filesystem::create_directories(folder.file(f));
        folder.write("vxipnp/linux/qsdvm/qsdvm.fp", "");
        // support gets a panel file as well, so only the rule against the framework's own folders
        // can keep it off the list. ab1234 gets none, which keeps it off the page while Auto
        // Configure still finds it.
        folder.write("vxipnp/linux/support/support.fp", "");
    }
    // "dvm", a plug-and-play instrument at GPIB 709, which a To/From VXIplug&play object
    // names as "DVM".
    GpibDevice* usedPnpInstrument() {
        auto* dvm = GpibDevice::new_();
        dvm->vxippPrefix("qsdvm");
        dvm->vxippAddrString("GPIB0::9::INSTR");
        IODevCreat::manager()->addDeviceNamedAt(dvm, "dvm", 7);
        // 709 is select code 7 and primary address 9, matching the stored resource string.
        dvm->fullAddress(709);
        user.reset(InstrumentUser::new_());
        user->device = "DVM";
        user->use = DeviceUser::plugAndPlay;
        // The editors find the objects using an instrument among the manager's dependents; without
        // this the instrument would count as unused.
        IODevCreat::manager()->addDependent(user.get());
        return dvm;
    }
    // The tests start with VXIPNPPATH unset, which the default folder check needs; useFramework()
    // then points it at the test's folder.
    ScopedEnv framework{"VXIPNPPATH", nullptr};
    Owned<InstrumentUser> user;
    void useFramework() { ::setenv("VXIPNPPATH", folder.file("vxipnp").c_str(), 1); }
};

TEST_F(PnpFolderTest, DriversOfferedAndFound) {
    EXPECT_EQ(pnpFrameworkFolder(), "/opt/vxipnp/linux/") << "without VXIPNPPATH";
    useFramework();
    EXPECT_EQ(pnpDriverChoices(), (std::vector<std::string>{"qsdvm", "Unknown"}));
    // AB1234A matches ab1234 by its digits.
    EXPECT_EQ(findPnpDriverPathFrom("AB1234A", "other"), "ab1234") << "no function panel file needed";
    EXPECT_EQ(findPnpDriverPathFrom("", "qsDVM"), "qsdvm") << "the model name when there is no name";
    EXPECT_EQ(findPnpDriverPathFrom("", ""), "");
    EXPECT_EQ(findPnpDriverPathFrom("BIN", ""), "") << "the framework's own folders are no drivers";
    ::setenv("VXIPNPPATH", folder.file("none").c_str(), 1);
    // Without a framework folder not even "Unknown" is offered.
    EXPECT_TRUE(pnpDriverChoices().empty());
    EXPECT_EQ(findPnpDriverPathFrom("QSDVM", ""), "");
}

// The page shows the instrument's driver (added when not installed) or "Unknown", and
// the default VISA address when none is stored.
TEST_F(PnpFolderTest, ThePageLoadsTheDriverAndAddress) {
    useFramework();
    Owned<GpibDevice> dvm(GpibDevice::new_());
    dvm->fullAddress(709);
    // Nothing is stored on this device yet, so the address shown is derived from 709.
    const AdvancedEditor fresh(*dvm, 709, true);
    EXPECT_EQ(fresh.settings.pnpPrefix, "Unknown");
    EXPECT_EQ(fresh.settings.pnpAddress, "GPIB0::9::INSTR");
    EXPECT_EQ(fresh.pnpDrivers(), (std::vector<std::string>{"qsdvm", "Unknown"}));

    dvm->vxippPrefix("gone");
    dvm->vxippAddrString("GPIB1::9::INSTR");
    dvm->performReset(false);
    const AdvancedEditor own(*dvm, 709, true);
    EXPECT_EQ(own.settings.pnpPrefix, "gone");
    EXPECT_EQ(own.settings.pnpAddress, "GPIB1::9::INSTR");
    EXPECT_FALSE(own.settings.performReset);
    // The driver "gone" has no folder. It is added behind "Unknown" so that the page can show it
    // and not lose it on OK.
    EXPECT_EQ(own.pnpDrivers(), (std::vector<std::string>{"qsdvm", "Unknown", "gone"}));

    Owned<RSDevice> serial(RSDevice::new_());
    EXPECT_TRUE(AdvancedEditor(*serial, 9, true).hasPnpPage());
    Owned<VXIDevice> vxi(VXIDevice::new_());
    // 16028 splits into select code 16 and logical address 28, as VXI addresses take three digits.
    vxi->fullAddress(16028);
    EXPECT_EQ(AdvancedEditor(*vxi, 16028, true).settings.pnpAddress, "VXI0::28::INSTR");
}

TEST_F(PnpFolderTest, WriteBackStoresTheDriverOrTakesItAway) {
    Owned<GpibDevice> dvm(GpibDevice::new_());
    dvm->fullAddress(709);
    AdvancedEditor editor(*dvm, 709, true);
    editor.settings.pnpPrefix = "qsdvm";
    // The zeros typed here are removed when the address is stored.
    editor.settings.pnpAddress = "GPIB0::009::INSTR";
    editor.settings.performQuery = false;
    editor.putAllConfigInto(*dvm);
    EXPECT_STREQ(dvm->vxippPrefix(), "qsdvm");
    EXPECT_STREQ(dvm->vxippAddrString(), "GPIB0::9::INSTR");
    EXPECT_FALSE(dvm->performQuery());
    EXPECT_TRUE(dvm->performReset());

    AdvancedEditor unknown(*dvm, 709, true);
    // "Unknown" is a choice on the page, not a driver name: it is stored as an empty prefix, and
    // the address is cleared with it.
    unknown.settings.pnpPrefix = "Unknown";
    unknown.putAllConfigInto(*dvm);
    EXPECT_STREQ(dvm->vxippPrefix(), "");
    EXPECT_STREQ(dvm->vxippAddrString(), "");

    Owned<RSDevice> serial(RSDevice::new_());
    AdvancedEditor serialEditor(*serial, 9, true);
    serialEditor.settings.pnpPrefix = "qsdvm";
    serialEditor.putAllConfigInto(*serial);
    EXPECT_STREQ(serial->vxippPrefix(), "") << "a serial instrument's page is written nowhere";
}

// An instrument a To/From VXIplug&play object uses: a new address or init() switch closes
// the object's session; another driver is refused, the address and switches kept.
TEST_F(PnpFolderTest, APlugAndPlayObjectsInstrumentKeepsItsDriver) {
    // The session count below runs on through the test: 1 after the changed switch, still 1 after
    // the unchanged write, 2 after another driver is picked.
    GpibDevice* dvm = usedPnpInstrument();

    AdvancedEditor reset(*dvm, 709, true);
    EXPECT_FALSE(reset.pnpDriverEditable());
    reset.settings.performReset = false;
    reset.putAllConfigInto(*dvm);
    EXPECT_EQ(user->sessionsClosed, 1);
    EXPECT_FALSE(dvm->performReset());
    AdvancedEditor same(*dvm, 709, true);
    same.putAllConfigInto(*dvm);
    EXPECT_EQ(user->sessionsClosed, 1) << "nothing changed, the session stays";

    AdvancedEditor other(*dvm, 709, true);
    std::vector<std::string> info;
    const Raised chosen = raised([&] { other.prefixChanged("ab1234"); });
    // The information lines must be read before errClear() wipes them.
    info = errorInfoLines();
    errClear();
    EXPECT_EQ(chosen.code, 801);
    EXPECT_NE(chosen.message.find("Cannot change the VXIplug&play Driver Name while To/From objects exist."),
              std::string::npos)
        << chosen.message;
    EXPECT_EQ(info.size(), 5u);
    // Picking another driver closes the session at once, even though the choice is refused and
    // nothing is stored.
    EXPECT_EQ(user->sessionsClosed, 2);
    EXPECT_EQ(raisedCode([&] { other.prefixChanged("qsdvm"); }), 0) << "its own driver again";

    other.settings.pnpPrefix = "ab1234";
    other.settings.pnpAddress = "GPIB0::09::INSTR";
    // The switch and the driver are changed in one write to show the order: the switches are
    // stored first, then the driver is refused, and the address is not reached.
    other.settings.performQuery = false;
    EXPECT_EQ(raisedCode([&] { other.putAllConfigInto(*dvm); }), 801);
    errClear();
    EXPECT_STREQ(dvm->vxippPrefix(), "qsdvm");
    EXPECT_STREQ(dvm->vxippAddrString(), "GPIB0::9::INSTR");
    EXPECT_FALSE(dvm->performQuery()) << "the switches are stored before the refusal";

    // Once the object no longer depends on the manager, the driver can be edited and replaced.
    IODevCreat::manager()->removeDependent(user.get());
    AdvancedEditor unused(*dvm, 709, true);
    EXPECT_TRUE(unused.pnpDriverEditable());
    unused.settings.pnpPrefix = "ab1234";
    unused.putAllConfigInto(*dvm);
    EXPECT_STREQ(dvm->vxippPrefix(), "ab1234");
}

// The device dialog on an instrument with a VISA address: a new address gives it the
// resource string of the default interfaces, shown on the advanced page at once and stored
// on OK, when a To/From VXIplug&play object's session is closed; Cancel keeps both.
TEST_F(PnpFolderTest, TheDeviceDialogGivesAMovedInstrumentItsNewVisaAddress) {
    GpibDevice* dvm = usedPnpInstrument();

    {
        // The editor goes out of scope without accept(), which is what Cancel amounts to.
        DeviceEditor cancelled(*dvm);
        cancelled.addressChanged(705);
        EXPECT_EQ(cancelled.advanced().settings.pnpAddress, "GPIB0::5::INSTR");
    }
    EXPECT_STREQ(dvm->vxippAddrString(), "GPIB0::9::INSTR");
    EXPECT_EQ(user->sessionsClosed, 0);

    DeviceEditor same(*dvm);
    // The same address as before must not count as a move, or the object would lose its session
    // for nothing.
    same.addressChanged(709);
    same.accept();
    EXPECT_EQ(user->sessionsClosed, 0) << "the address stayed";

    DeviceEditor moved(*dvm);
    // 71202 is select code 7, primary 12 and secondary 2, so the logical address is 2 times 8, 16.
    moved.addressChanged(71202);
    EXPECT_EQ(moved.advanced().settings.pnpAddress, "GPIB-VXI0::16::INSTR");
    // Another change before OK replaces the first. The session is closed once, at accept(), and
    // not for each address tried.
    moved.addressChanged(712);
    EXPECT_EQ(moved.accept(), dvm);
    EXPECT_EQ(dvm->fullAddress(), 712);
    EXPECT_STREQ(dvm->vxippAddrString(), "GPIB0::12::INSTR");
    EXPECT_EQ(user->sessionsClosed, 1);

    // Another interface type closes the session at once; the new device has no VISA
    // address to follow its address.
    DeviceEditor retyped(*dvm);
    // Unlike a new address, this closes the session before accept() is called, so the count is
    // already 2.
    retyped.busTypeChanged(4);
    EXPECT_EQ(user->sessionsClosed, 2);
    retyped.addressChanged(16028);
    EXPECT_FALSE(retyped.visaAddress());
    // The fixture owns the user object, so it is taken off the manager's dependents before the
    // test ends.
    IODevCreat::manager()->removeDependent(user.get());
}

}  // namespace
}  // namespace qel
