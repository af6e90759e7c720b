/*
 * Tests how plug-and-play instruments are listed, edited and deleted. A PlugEditor holds a
 * device's settings as plain fields; accept() checks them against the objects using the
 * instrument, stores them and returns the device, or null when no driver is chosen. The users are
 * passed in as a list, so a test can pretend an instrument is in use without setting up the
 * manager. Instruments live in IOPath under names that ignore case.
 */
#include "instio/plugconfigedit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "instio/iodevcreat.h"
#include "instio/pnpdrivers.h"
#include "instio/ppdevice.h"
#include "instio/tests/configfixture.h"
#include "instio/tests/instrumentuser.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/tempfolder.h"

namespace qel {
namespace {

class PlugConfigEditTest : public ConfigTest {
protected:
    // Registers the device straight in IOPath, past the manager. A null prefix leaves the
    // instrument without a driver.
    PPDevice* configure(const char* name, const char* prefix, const char* address = "GPIB0::9::INSTR") {
        auto* device = static_cast<PPDevice*>(PPDevice::new_());
        device->name(name);
        if (prefix) device->vxippPrefix(prefix);
        device->vxippAddrString(address);
        IOPath::atNamePut(name, device);
        return device;
    }
    // A To/From VXIplug&play object of the instrument; it counts its sessions closed.
    InstrumentUser* user(const char* name) {
        auto* u = static_cast<InstrumentUser*>(InstrumentUser::new_());
        u->device = name;
        u->use = DeviceUser::plugAndPlay;
        owned.emplace_back(u);
        return u;
    }
    // Keeps the users alive for the whole test, since the lists handed to the editor hold plain
    // pointers.
    std::vector<Owned<InstrumentUser>> owned;
};

TEST_F(PlugConfigEditTest, TheFrameworksDriverFoldersAreOfferedWithItsVisaLast) {
    TempFolder framework;
    ::mkdir(framework.file("linux").c_str(), 0755);
    for (const char* dir : {"linux/xovisa", "linux/kbase", "linux/scope7", "linux/bin", "linux/dmm4000"})
        ::mkdir(framework.file(dir).c_str(), 0755);
    framework.write("linux/notes.txt", "not a driver");
    ::setenv("VXIPNPPATH", framework.path().c_str(), 1);
    // kbase and bin are left out although they are folders, and notes.txt because it is none. The
    // rest comes back in a different order from the one they were created in.
    EXPECT_EQ(pnpDriverFolders(), (std::vector<std::string>{"dmm4000", "scope7", "xovisa"}));
    ::setenv("VXIPNPPATH", framework.file("missing").c_str(), 1);
    // A framework folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(pnpDriverFolders().empty());
    ::unsetenv("VXIPNPPATH");
}

TEST_F(PlugConfigEditTest, TheConfiguredInstrumentsAreListedByFullName) {
    EXPECT_FALSE(haveVXIppConfigured());
    configure("zeta", "dmm4000");
    configure("alpha", nullptr);
    const std::vector<PlugLine> lines = plugConfiguredLines(false);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].name, "alpha");
    EXPECT_EQ(lines[0].fullName, "alpha (?? @ GPIB0::9::INSTR)");
    EXPECT_EQ(plugConfiguredLines(true).size(), 1u);
    EXPECT_TRUE(haveVXIppConfigured());
    EXPECT_EQ(plugCreateText("zeta"),
              " (component 0 \"PnPTrans\"  (interface (sequence in) (sequence out))  (implementation    (prefix dmm4000   "
              ")    (ioDev \"zeta\"   )   (createFromMenu)   )   (views (icon) (detail) (terminals on) (active detail) )  ) ");
    EXPECT_EQ(raised([] { plugCreateText("none"); }).code, 999);
}

// The users are the Instrument Manager's dependents that are plug-and-play objects.
TEST_F(PlugConfigEditTest, TheUsersAreTheManagersPlugAndPlayObjects) {
    InstrumentUser* plug = user("dvm");
    // Both objects use the same instrument and both depend on the manager; the kind of use alone
    // keeps this one out of the list.
    InstrumentUser* direct = user("dvm");
    direct->use = DeviceUser::directIO;
    IODevCreat::manager()->addDependent(direct);
    IODevCreat::manager()->addDependent(plug);
    EXPECT_EQ(plugUsers(), std::vector<DeviceUser*>{plug});
}

TEST_F(PlugConfigEditTest, AnInstrumentInUseIsNeitherDeletedNorRenamed) {
    configure("dvm", "dmm4000");
    // The user says "DVM" and the instrument is "dvm": the match ignores case, or the deletion
    // below would go through.
    const std::vector<DeviceUser*> users = {user("DVM")};
    const Raised refusedDelete = raised([&] { deletePlugDevice("dvm", users); });
    EXPECT_EQ(refusedDelete.code, 801);
    EXPECT_NE(refusedDelete.message.find("Cannot delete device 'dvm' yet."), std::string::npos);
    errClear();

    PlugEditor renamed(&static_cast<PPDevice&>(*IOPath::atName("dvm")));
    renamed.name = "meter";
    EXPECT_EQ(raisedCode([&] { renamed.accept(users); }), 801);
    errClear();
    EXPECT_NE(IOPath::atName("dvm"), nullptr);
    EXPECT_EQ(IOPath::atName("meter"), nullptr);

    // A change of case is allowed even in use, because the users' lookups still find the
    // instrument.
    renamed.name = "DVM";
    EXPECT_EQ(renamed.accept(users), IOPath::atName("DVM"));
    EXPECT_STREQ(IOPath::atName("dvm")->name(), "DVM");

    // With no users in the list, nothing holds the instrument back.
    deletePlugDevice("DVM", {});
    EXPECT_EQ(IOPath::atName("dvm"), nullptr);
}

TEST_F(PlugConfigEditTest, ANewSettingClosesTheUsersSessionAndNoDriverAddsNothing) {
    PPDevice* device = configure("dvm", "dmm4000");
    InstrumentUser* dvmUser = user("dvm");
    const std::vector<DeviceUser*> users = {dvmUser};
    PlugEditor same(device);
    // Accepting unchanged settings must leave an open session alone.
    EXPECT_EQ(same.accept(users), device);
    EXPECT_EQ(dvmUser->sessionsClosed, 0);
    PlugEditor moved(device);
    // A new address is allowed in use, but a session opened at the old one has to be closed so
    // that the next use opens the new one.
    moved.address = "GPIB0::12::INSTR";
    EXPECT_EQ(moved.accept(users), device);
    EXPECT_EQ(dvmUser->sessionsClosed, 1);
    EXPECT_STREQ(device->vxippAddrString(), "GPIB0::12::INSTR");
    PlugEditor otherDriver(device);
    // Another driver is refused while the instrument has a user, and the old prefix stays.
    otherDriver.prefix = "scope7";
    EXPECT_EQ(raisedCode([&] { otherDriver.accept(users); }), 801);
    errClear();
    EXPECT_STREQ(device->vxippPrefix(), "dmm4000");

    {
        // A null device means a new instrument. It starts without a driver, so accept() adds
        // nothing and returns null.
        PlugEditor added(nullptr);
        EXPECT_EQ(added.name, "newDevice");
        EXPECT_EQ(added.accept({}), nullptr);
    }
    EXPECT_EQ(IOPath::atName("newDevice"), nullptr);
    errClear();
    PlugEditor cleared(device);
    // Taking the driver away from an existing instrument removes it from the configuration, so
    // device is not used after this.
    cleared.prefix.clear();
    EXPECT_EQ(cleared.accept({}), nullptr);
    EXPECT_EQ(IOPath::atName("dvm"), nullptr);
    errClear();
}

}  // namespace
}  // namespace qel
