/*
 * Tests the instrument tree the manager shows and the table of interface slots beneath it. Devices
 * are added to the manager first; populateTreeView() then builds one node per interface and host
 * with the instruments as children, and selecting, deleting, editing and documenting work on those
 * nodes. The tests check that the tree, the named paths in IOPath and the drivers in IODriver stay
 * in step after each operation. The last two tests use an InterfaceSlots table alone, without a
 * tree.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "instio/gpibdevice.h"
#include "instio/interfaceslots.h"
#include "instio/iodevcreat.h"
#include "instio/iodriver.h"
#include "instio/ppdevice.h"
#include "instio/rsdevice.h"
#include "instio/sysconfig.h"
#include "instio/tests/configfixture.h"
#include "instio/vxidevice.h"
#include "runtime/errors.h"
#include "runtime/testsupport/raised.h"

namespace qel {
namespace {

class ManagerModel : public ConfigTest {
protected:
    IODevCreat& manager() { return *IODevCreat::manager(); }

    // Address, model and gateway are set before the device is added, so the manager meets it
    // complete, with its final host.
    GpibDevice* gpib(const char* name, int selectCode, int address, const char* model, const char* gateway = nullptr) {
        auto* device = GpibDevice::new_();
        device->deviceAddress(address);
        device->modelName(model);
        if (gateway) device->gatewayName(gateway);
        manager().addDeviceNamedAt(device, name, selectCode);
        return device;
    }
};

// The text is name(model@address). Select code 7 and address 22 give 722; with secondary address 5
// the device address is 2205 and the text shows 72205. A device that is not live shows that in
// place of the address, and a serial one has just its select code.
TEST_F(ManagerModel, ItemTextsShowNameModelAndAddress) {
    GpibDevice* local = gpib("dvm", 7, 22, "X1");
    GpibDevice* remote = gpib("far", 7, 22, "X1", "lab2");
    remote->isLive(false);
    GpibDevice* secondary = gpib("sec", 7, 2205, "X1");
    auto* serial = RSDevice::new_();
    manager().addDeviceNamedAt(serial, "meter", 9);
    const struct {
        const IODevice* device;
        const char* text;
    } cases[] = {
        {local, "dvm(X1@722)"},
        {remote, "far(X1@(NOT LIVE)[on lab2])"},
        {secondary, "sec(X1@72205)"},
        {serial, "meter(@9)"},
    };
    for (const auto& c : cases) EXPECT_EQ(ManagerTree::makeItemText(*c.device), c.text);
}

TEST_F(ManagerModel, InstrumentsShareTheirInterfaceNodePerHost) {
    gpib("a", 7, 1, "M");
    gpib("b", 7, 2, "M");
    gpib("c", 7, 3, "M", "lab2");
    manager().addDeviceNamedAt(PPDevice::new_(), "pp", 0);
    // Three GPIB instruments at select code 7 give two nodes: a and b share the one on this host,
    // while c gets its own because its gateway is lab2.
    manager().populateTreeView();
    const ManagerItem& root = manager().tree().root();
    EXPECT_EQ(root.text, "My configuration");
    ASSERT_EQ(root.children.size(), 2u) << "the plug-and-play entry has no node";
    EXPECT_EQ(root.children[0]->text, "Xo-IB7");
    EXPECT_EQ(root.children[0]->children.size(), 2u);
    EXPECT_EQ(root.children[1]->text, "Xo-IB7 at lab2");
    // A node holds the index of its interface in the slot table, not a copy of the data.
    const InterfaceSlot& remote = manager().tree().slots().at(root.children[1]->slot);
    EXPECT_TRUE(remote.remote);
    EXPECT_EQ(remote.host, "lab2");
}

TEST_F(ManagerModel, ButtonsFollowTheSelection) {
    GpibDevice* dvm = gpib("dvm", 7, 3, "M");
    manager().populateTreeView();
    ManagerTree& tree = manager().tree();
    // buttons() returns a snapshot, so it is asked again after each change of selection or device.
    const ManagerButtons root = tree.buttons(false);
    EXPECT_TRUE(root.addOn && root.findOn);
    EXPECT_FALSE(root.removeOn || root.editOn || root.directIO);

    tree.select(tree.root().children[0].get());
    const ManagerButtons intf = tree.buttons(false);
    EXPECT_EQ(intf.remove, "Delete Interface");
    EXPECT_EQ(intf.edit, "Edit Interface...");
    EXPECT_FALSE(intf.removeOn) << "it still has an instrument";
    EXPECT_TRUE(intf.editOn && intf.findOn);

    tree.select(tree.itemOf(dvm));
    // An instrument alone turns on removing, editing, finding and direct I/O. The three driver
    // buttons stay off until the device has a panel driver file and a plug-and-play prefix and
    // address.
    ManagerButtons instrument = tree.buttons(false);
    EXPECT_EQ(instrument.find, "Auto Configure");
    EXPECT_TRUE(instrument.removeOn && instrument.editOn && instrument.findOn && instrument.directIO);
    EXPECT_FALSE(instrument.panelDriver || instrument.componentDriver || instrument.plugPlay);
    dvm->idFileName("dvm.cid");
    dvm->vxippPrefix("dv");
    dvm->vxippAddrString("GPIB0::3::INSTR");
    instrument = tree.buttons(false);
    EXPECT_TRUE(instrument.panelDriver && instrument.componentDriver && instrument.plugPlay);
    // The argument tells that the discovery library is missing, which turns finding off even for
    // an instrument that could otherwise be configured.
    EXPECT_FALSE(tree.buttons(true).findOn) << "the discovery library is missing";
}

TEST_F(ManagerModel, DeletingTheLastInstrumentDropsItsInterfaceOnlyWhileNoProgramRuns) {
    // The order of the rounds matters. With true, the interface node and the driver at 7 go along
    // with the instrument; with false, both stay, and the empty node that remains is what the code
    // after the loop deletes.
    for (const bool stopped : {true, false}) {
        SCOPED_TRACE(stopped);
        GpibDevice* dvm = gpib("dvm", 7, 3, "M");
        manager().populateTreeView();
        manager().tree().select(manager().tree().itemOf(dvm));
        manager().deleteDevice(stopped);
        EXPECT_EQ(IOPath::atName("dvm"), nullptr);
        EXPECT_EQ(manager().tree().root().children.size(), stopped ? 0u : 1u);
        EXPECT_EQ(IODriver::atChannel(7) == nullptr, stopped);
        EXPECT_TRUE(manager().configChanged());
    }
    // The interface left behind, now empty, goes by itself.
    manager().tree().select(manager().tree().root().children[0].get());
    manager().deleteDevice(true);
    EXPECT_TRUE(manager().tree().root().children.empty());
}

TEST_F(ManagerModel, CreatingADirectIOObjectSavesFirstAndQuotesTheNames) {
    GpibDevice* dvm = gpib("d\"vm", 7, 3, "M");
    manager().populateTreeView();
    // With the root selected there is no instrument to make an object for, so the text is empty,
    // but the configuration has been saved by then.
    EXPECT_EQ(manager().getDevice(1), "") << "the root is selected";
    EXPECT_FALSE(manager().configChanged()) << "saved all the same";
    EXPECT_TRUE(IODevCreat::savedOnce());
    manager().tree().select(manager().tree().itemOf(dvm));
    // The quote in the name is escaped in both places it appears, the title and the iopath, so
    // that the component text can be read back. The title has spaces around the @, unlike the
    // tree's item text.
    EXPECT_EQ(manager().getDevice(1),
              "(component 0 \"IODevice\"  (name \"d\\\"vm (M @ 703)\")  (interface (sequence in) (sequence out))  "
              "(implementation (comp iopath \"d\\\"vm\") )  (views (icon (iconImage io.icon) ) (detail) (terminals on) "
              "(active detail) ) )");
    // The device is freed without telling the tree, whose selected item still stands for it.
    // getDevice() has to notice this and raise 801 instead of using the dead device.
    dvm->free();
    EXPECT_EQ(raisedCode([&] { manager().getDevice(1); }), 801) << "gone from the configuration meanwhile";
}

TEST_F(ManagerModel, DocumentsTheTreeWithDeviceDetails) {
    GpibDevice* dvm = gpib("dvm", 7, 3, "M");
    dvm->idFileName("dvm.cid");
    manager().populateTreeView();
    // Each level is indented by two more columns, and an empty line ends the text. The time-out
    // and byte order are the device's defaults, as the test sets neither.
    EXPECT_EQ(manager().documentText(),
              "I/O Configuration\n"
              "  My configuration\n"
              "    Xo-IB7\n"
              "      dvm(M@703)\n"
              "        Panel Driver: dvm.cid\n"
              "          Timeout (sec): 5.000000\n"
              "          Byte ordering: MSB\n"
              "\n");
}

TEST_F(ManagerModel, EditingAnInterfaceMovesItsInstruments) {
    gpib("a", 7, 1, "M");
    gpib("b", 7, 2, "M");
    gpib("c", 4, 3, "M");
    manager().populateTreeView();
    ManagerTree& tree = manager().tree();
    // The slot index is fetched through the node's position, which depends on the sorted texts:
    // Xo-IB4 comes first, Xo-IB7 second.
    const int seven = tree.root().children[1]->slot;
    ASSERT_EQ(tree.root().children[1]->text, "Xo-IB7");

    // Onto the interface at 4: one node holds all three.
    manager().editInterface(seven, {1, 4, false, "This host"}, true);
    ASSERT_EQ(tree.root().children.size(), 1u);
    EXPECT_EQ(tree.root().children[0]->text, "Xo-IB4");
    EXPECT_EQ(tree.root().children[0]->children.size(), 3u);
    // The edited node is merged away, so the selection moves to the node that took its
    // instruments.
    EXPECT_EQ(tree.selected(), tree.root().children[0].get());
    EXPECT_EQ(dynamic_cast<IODevice*>(IOPath::atName("a"))->selectCode(), 4);
    EXPECT_EQ(IODriver::atChannel(7), nullptr) << "the old interface's driver goes";
    EXPECT_TRUE(manager().configChanged());

    // A serial interface becomes a GPIO one: its instrument is a GPIO device of the same name.
    auto* meter = RSDevice::new_();
    meter->modelName("MTR");
    manager().addDeviceNamedAt(meter, "meter", 9);
    // Adding a device does not refresh the nodes used here, so the tree is built again and the
    // slot is looked up afresh; Serial9 now sorts before Xo-IB4.
    manager().populateTreeView();
    const int serial = tree.root().children[0]->slot;
    ASSERT_EQ(tree.root().children[0]->text, "Serial9") << "nodes sort by their texts";
    manager().editInterface(serial, {2, 9, false, "This host"}, true);
    // Changing the bus kind replaces the device by one of another class. It has to be found again
    // by name, as meter may no longer be used; the model name is carried over.
    IOPath* replaced = IOPath::atName("meter");
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(replaced->busType(), 2);
    EXPECT_STREQ(dynamic_cast<IODevice*>(replaced)->modelName(), "MTR");
    EXPECT_EQ(tree.root().children[0]->text, "GPIO9");

    // GPIB made VXI: each primary address becomes eight logical addresses.
    const int four = tree.root().children[1]->slot;
    ASSERT_EQ(tree.root().children[1]->text, "Xo-IB4");
    // After the merge above, this node holds a, b and c with primary addresses 1, 2 and 3. Times
    // eight, these become logical addresses 8, 16 and 24.
    manager().editInterface(four, {4, 8, false, "This host"}, true);
    for (const auto& [name, logical] : {std::pair{"a", 8}, {"b", 16}, {"c", 24}}) {
        auto* vxi = dynamic_cast<VXIDevice*>(IOPath::atName(name));
        ASSERT_NE(vxi, nullptr) << name;
        EXPECT_EQ(vxi->selectCode(), 8) << name;
        EXPECT_EQ(vxi->logicalAddress(), logical) << name;
    }
}

TEST(InterfaceSlotTable, DefaultGpibSelectCode) {
    // Existing GPIB interfaces win with their lowest code, so 14 and 9 give 9. Otherwise 7 is
    // taken if free on this host, else the lowest free code from 1 up: Serial7 gives 1, and GPIO1
    // as well gives 2. An interface at 7 on lab2 does not count.
    const struct {
        std::vector<InterfaceSlot> used;
        int code;
    } cases[] = {
        {{}, 7},
        {{{1, 14, false, "This host"}, {1, 9, false, "This host"}}, 9},
        {{{3, 7, false, "This host"}}, 1},
        {{{3, 7, false, "This host"}, {2, 1, false, "This host"}}, 2},
        {{{3, 7, true, "lab2"}}, 7},
    };
    for (const auto& c : cases) {
        InterfaceSlots slots;
        for (const InterfaceSlot& s : c.used) slots.at(slots.firstEmpty()) = s;
        EXPECT_EQ(slots.defaultGpibSelectCode(), c.code);
    }
}

TEST(InterfaceSlotTable, ConflictsNameBothInterfaces) {
    InterfaceSlots slots;
    slots.at(slots.firstEmpty()) = {1, 7, false, "This host"};
    slots.at(slots.firstEmpty()) = {3, 0, false, "This host"};
    const Object& who = *IODevCreat::manager();
    // Three outcomes: the same interface already in the table gives 0, no clash gives -1, and
    // another kind at the same code on the same host raises 801. Select code 0 is exempt, although
    // Serial0 is in the table.
    EXPECT_EQ(slots.checkConflict(who, 1, 7, false, "This host", false), 0);
    EXPECT_EQ(slots.checkConflict(who, 4, 7, true, "lab2", false), -1) << "another host";
    EXPECT_EQ(slots.checkConflict(who, 4, 0, false, "This host", false), -1) << "select code 0";
    const Raised vxi = raised([&] { slots.checkConflict(who, 4, 7, false, "This host", false); });
    EXPECT_EQ(vxi.code, 801);
    EXPECT_NE(vxi.message.find("I/O channel VXI7 conflicts with interface hardware Xo-IB7 "), std::string::npos)
        << vxi.message;
    // This test has no ConfigTest fixture to tidy up after it, so it clears the error and drops
    // the manager itself.
    errClear();
    IODevCreat::dropManager();
}

}  // namespace
}  // namespace qel
