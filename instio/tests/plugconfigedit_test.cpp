#include "instio/plugconfigedit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "instio/ppdevice.h"
#include "instio/tests/configfixture.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/tempfolder.h"

namespace qel {
namespace {

class PlugConfigEditTest : public ConfigTest {
protected:
    PPDevice* configure(const char* name, const char* prefix, const char* address = "GPIB0::9::INSTR") {
        auto* device = static_cast<PPDevice*>(PPDevice::new_());
        device->name(name);
        if (prefix) device->vxippPrefix(prefix);
        device->vxippAddrString(address);
        IOPath::atNamePut(name, device);
        return device;
    }
    // A user of the instrument that counts how often its session was closed.
    PlugUser user(const char* name) { return {name, [this] { ++closed; }}; }
    int closed = 0;
};

TEST_F(PlugConfigEditTest, TheFrameworksDriverFoldersAreListedWithItsVisaLast) {
    TempFolder framework;
    for (const char* dir : {"xovisa", "kbase", "dmm4000", "bin", "scope7"}) ::mkdir(framework.file(dir).c_str(), 0755);
    framework.write("notes.txt", "not a driver");
    std::vector<std::string> found = plugDriverDirectories(framework.path());
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found.back(), "xovisa");
    std::sort(found.begin(), found.end() - 1);
    EXPECT_EQ(found, (std::vector<std::string>{"dmm4000", "scope7", "xovisa"}));
    EXPECT_TRUE(plugDriverDirectories(framework.file("missing")).empty());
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

TEST_F(PlugConfigEditTest, AnInstrumentInUseIsNeitherDeletedNorRenamed) {
    configure("dvm", "dmm4000");
    const std::vector<PlugUser> users = {user("DVM")};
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

    renamed.name = "DVM";
    EXPECT_EQ(renamed.accept(users), IOPath::atName("DVM"));
    EXPECT_STREQ(IOPath::atName("dvm")->name(), "DVM");

    deletePlugDevice("DVM", {});
    EXPECT_EQ(IOPath::atName("dvm"), nullptr);
}

TEST_F(PlugConfigEditTest, ANewSettingClosesTheUsersSessionAndNoDriverAddsNothing) {
    PPDevice* device = configure("dvm", "dmm4000");
    const std::vector<PlugUser> users = {user("dvm")};
    PlugEditor same(device);
    EXPECT_EQ(same.accept(users), device);
    EXPECT_EQ(closed, 0);
    PlugEditor moved(device);
    moved.address = "GPIB0::12::INSTR";
    EXPECT_EQ(moved.accept(users), device);
    EXPECT_EQ(closed, 1);
    EXPECT_STREQ(device->vxippAddrString(), "GPIB0::12::INSTR");
    PlugEditor otherDriver(device);
    otherDriver.prefix = "scope7";
    EXPECT_EQ(raisedCode([&] { otherDriver.accept(users); }), 801);
    errClear();
    EXPECT_STREQ(device->vxippPrefix(), "dmm4000");

    {
        PlugEditor added(nullptr);
        EXPECT_EQ(added.name, "newDevice");
        EXPECT_EQ(added.accept({}), nullptr);
    }
    EXPECT_EQ(IOPath::atName("newDevice"), nullptr);
    errClear();
    PlugEditor cleared(device);
    cleared.prefix.clear();
    EXPECT_EQ(cleared.accept({}), nullptr);
    EXPECT_EQ(IOPath::atName("dvm"), nullptr);
    errClear();
}

}  // namespace
}  // namespace qel
