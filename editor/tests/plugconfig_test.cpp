/*
 * These tests run the instrument configuration dialog from the workspace frame, with a temporary
 * folder standing for the driver framework and the configuration file. Each test queues its clicks
 * first and then calls VXIppConfigure(), which runs the dialogs and so the steps; results are kept
 * in locals and checked after it returns. Paths, drivers and the device manager are global, so the
 * fixture clears them after each test.
 */
#include "editor/plugconfig.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "editor/enumfield.h"
#include "editor/genfield.h"
#include "editor/listview.h"
#include "editor/plugedit.h"
#include "editor/tests/workspacetesting.h"
#include "editor/workspaceframe.h"
#include "extcall/pplib.h"
#include "instio/iodevcreat.h"
#include "instio/iodriver.h"
#include "instio/ppdevice.h"
#include "instio/sysconfig.h"
#include "runtime/collection.h"
#include "values/enum.h"
#include "runtime/testsupport/tempfolder.h"
#include "toolkit/button.h"

namespace qel {
namespace {

class PlugConfigTest : public WorkspaceFixture {
protected:
    void SetUp() override {
        WorkspaceFixture::SetUp();
        SysConfig::configFilePath(folder.file("qel.io"));
        ::mkdir(folder.file("linux").c_str(), 0755);
        // Each directory under "linux" is a possible driver, but "bin" is not: the first test
        // expects only dmm4000 and xovisa to be offered.
        for (const char* dir : {"linux/dmm4000", "linux/xovisa", "linux/bin"}) ::mkdir(folder.file(dir).c_str(), 0755);
        ::setenv("VXIPNPPATH", folder.path().c_str(), 1);
        // Libraries are dropped after the variable is set, so none loaded under an earlier path is
        // used again.
        PPLib::freeAll();
    }
    void TearDown() override {
        IOPath::clearConfigList();
        IODriver::removeAll();
        IODevCreat::dropManager();
        SysConfig::configFilePath("");
        ::unsetenv("VXIPNPPATH");
        PPLib::freeAll();
        WorkspaceFixture::TearDown();
    }
    TempFolder folder;
};

// Add Instrument: the device dialog offers the framework's drivers; its OK enters the
// instrument, which the list shows; OK writes the configuration file.
TEST_F(PlugConfigTest, AnAddedInstrumentIsListedAndWrittenOnOK) {
    std::string offered, listed;
    pump.steps.push_back([&] { clickButton("Add Instrument..."); });
    pump.steps.push_back([&] {
        auto* edit = dynamic_cast<PlugEdit*>(DispDriver::topModalView());
        // If another view is on top the step just ends; the strings then stay empty and the checks
        // after the dialog fail.
        if (!edit) return;
        for (int i = 0; i < edit->driverField()->enumModel()->numEnumPairs(); ++i)
            offered += std::string(edit->driverField()->enumModel()->enumStrAt(i)) + ";";
        click(edit->nameField()->outsideOrigin() + PackedPoint(5, 5));
        // Ctrl+A and Ctrl+K clear the field before the name is typed, so that text already there
        // does not become part of it.
        type("\x01");
        type("\x0b");
        type("dvm");
        edit->driverField()->str("dmm4000");
        edit->addressField()->str("GPIB0::9::INSTR");
        clickButton("OK");
    });
    pump.steps.push_back([&] {
        auto* config = dynamic_cast<PlugConfig*>(DispDriver::topModalView());
        if (!config) return;
        if (config->listView()->modelSize() > 0) listed = config->listView()->formattedStrAt(0);
        clickButton("OK");
    });
    frame->VXIppConfigure();
    // Steps left over when a dialog did not open as expected are dropped, since they refer to
    // locals of this test.
    pump.steps.clear();

    for (const std::string& r : reporter.reports) ADD_FAILURE() << r;
    EXPECT_EQ(offered, "dmm4000;xovisa;");
    EXPECT_EQ(listed, "dvm (dmm4000 @ GPIB0::9::INSTR)");
    auto* dvm = dynamic_cast<PPDevice*>(IOPath::atName("dvm"));
    ASSERT_NE(dvm, nullptr);
    EXPECT_STREQ(dvm->vxippPrefix(), "dmm4000");
    std::stringstream written;
    // This reads the whole file at once; a missing or empty file leaves the string empty, so the
    // search below fails.
    written << std::ifstream(SysConfig::configFilePath()).rdbuf();
    EXPECT_NE(written.str().find("dmm4000"), std::string::npos) << written.str();
    EXPECT_TRUE(frame->haveVXIppConfigured());
}

// Cancel reads the configuration file again: an instrument deleted in the dialog is back.
TEST_F(PlugConfigTest, CancelDropsTheChangesMadeInTheDialog) {
    auto* device = static_cast<PPDevice*>(PPDevice::new_());
    device->vxippPrefix("dmm4000");
    IODevCreat::manager()->addDeviceNamedAt(device, "dvm", 0);
    // The device must be in the file before the dialog opens, because that is what Cancel reads
    // back.
    SysConfig::writeSysConfig();
    bool goneInDialog = false;
    pump.steps.push_back([&] { clickButton("Delete Instrument..."); });
    pump.steps.push_back([&] {
        // The lookup comes before Cancel is clicked, which shows that deleting takes effect at
        // once and not on OK.
        goneInDialog = IOPath::atName("dvm") == nullptr;
        clickButton("Cancel");
    });
    frame->VXIppConfigure();
    pump.steps.clear();

    for (const std::string& r : reporter.reports) ADD_FAILURE() << r;
    EXPECT_TRUE(goneInDialog);
    // The instrument is looked up by name, because the one read back need not be the object
    // created above.
    EXPECT_NE(IOPath::atName("dvm"), nullptr);
}

}  // namespace
}  // namespace qel
