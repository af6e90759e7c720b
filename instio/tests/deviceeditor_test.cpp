/*
 * Drives the editing of configured instruments at two levels: a DeviceEditor worked directly
 * through its change calls and accept(), and the manager's addDevice and editDevice, which hand an
 * editor to a callback in place of a window. The outcome is read back as text, from the
 * configuration list and from the manager's tree, so that a test states the whole expected state
 * in one string. Refusals are checked by error code and by the configuration staying as it was.
 * The fixture it builds on clears the shared configuration, drivers and manager after each test,
 * so every test enters its own instruments first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "instio/deviceeditor.h"
#include "instio/gatewayhosts.h"
#include "instio/gpibdevice.h"
#include "instio/gpiodevice.h"
#include "instio/iodevcreat.h"
#include "instio/iodriver.h"
#include "instio/ppdevice.h"
#include "instio/rsdevice.h"
#include "instio/sysconfig.h"
#include "instio/tests/configfixture.h"
#include "runtime/nvlist.h"
#include "runtime/testsupport/raised.h"
#include "textio/iopath.h"

namespace qel {
namespace {

class DeviceEditing : public ConfigTest {
protected:
    IODevCreat& manager() { return *IODevCreat::manager(); }

    // The bus address is set on the device and the select code is given on adding; 7 and 22 read
    // back as the full address 722, 0 and 0 as 0. The returned pointer lets a test check the very
    // same device after an edit.
    GpibDevice* gpib(const char* name, int selectCode, int address) {
        auto* device = GpibDevice::new_();
        device->deviceAddress(address);
        manager().addDeviceNamedAt(device, name, selectCode);
        return device;
    }

    // The configuration list as "name:type:address:gateway" lines.
    static std::string configuration() {
        std::string out;
        // Without a configuration list the result is the empty string. Lines keep the order of the
        // list, which the expected strings rely on.
        if (NVList* list = IOPath::configList())
            for (int i = 0; i < list->size(); ++i) {
                auto* d = dynamic_cast<IODevice*>(IOPath::atName(list->nameAt(i)));
                const auto* g = dynamic_cast<GpibDevice*>(d);
                // A GPIB address is read through the device's own type, the others through
                // IODevice: "dvm" at 7 and 22 gives "dvm:Xo-IB:722:This host", a serial "meter" at
                // 9 gives "meter:Serial:9:This host".
                out += std::string(list->nameAt(i)) + ":" + d->typeStr() + ":" +
                       std::to_string(g ? g->fullAddress() : d->fullAddress()) + ":" + d->gatewayName() + "\n";
            }
        return out;
    }

    // Makes the item with exactly this text the tree's selection, which the next editDevice works
    // on, and returns it. The text holds the address and a remote gateway, as in "scope(@705[on
    // lab2])", so after an edit the new text has to be used. Without a match the selection stays
    // and the result is null.
    ManagerItem* select(const std::string& text) {
        for (const auto& intf : manager().tree().root().children) {
            if (intf->text == text) return manager().tree().select(intf.get()), intf.get();
            for (const auto& item : intf->children)
                if (item->text == text) return manager().tree().select(item.get()), item.get();
        }
        return nullptr;
    }

    // Shows the tree in its own order, each interface followed by its instruments in brackets, as
    // in "Xo-IB7[dmm(@722);]Xo-IB8[counter(@803);]". An interface left without instruments would
    // show as empty brackets.
    std::string interfaces() {
        std::string out;
        for (const auto& intf : manager().tree().root().children) {
            out += intf->text + "[";
            for (const auto& item : intf->children) out += item->text + ";";
            out += "]";
        }
        return out;
    }
};

// The window's part, scripted: fills the fields and answers OK or Cancel.
struct Filling {
    std::function<void(DeviceEditor&)> fill;
    bool ok = true;
    // The context must be the Filling itself, alive until the manager's call returns. The fields
    // are filled even when the answer is Cancel, so a cancelled case shows that real changes are
    // dropped and not merely that nothing was entered.
    static bool run(DeviceEditor& editor, void* context) {
        auto* self = static_cast<Filling*>(context);
        if (self->fill) self->fill(editor);
        return self->ok;
    }
};

// The configured "newDevice" takes the plain name, so each editor proposes "newDevice2"; no editor
// is accepted, so the number never climbs. Type 1 turns select code 7 into 714 but select code 0
// into 0, while the other types propose the select code itself. An empty host shows as "This
// host".
TEST_F(DeviceEditing, ANewInstrumentProposesAnAddressOnItsSelectCode) {
    gpib("newDevice", 0, 0);
    const struct {
        int busType, selectCode;
        const char* host;
        int address;
        const char* label;
        const char* gateway;
    } cases[] = {
        {1, 7, "", 714, "Address (eg 714):", "This host"},
        {1, 0, "", 0, "Address (eg 714):", "This host"},
        {3, 9, "lab2", 9, "Address (eg 9):", "lab2"},
        {2, 12, "", 12, "Address (eg 9):", "This host"},
        {6, 20, "", 20, "Address (eg 9):", "This host"},
    };
    for (const auto& c : cases) {
        const DeviceEditor editor(c.busType, c.selectCode, c.host);
        EXPECT_EQ(editor.address(), c.address) << c.busType << "/" << c.selectCode;
        EXPECT_STREQ(DeviceEditor::addressLabel(editor.busType()), c.label);
        EXPECT_EQ(editor.gateway(), c.gateway);
        EXPECT_EQ(editor.name(), "newDevice2") << "the next free name";
        EXPECT_TRUE(editor.editable());
    }
    EXPECT_STREQ(DeviceEditor::addressLabel(4), "Address (eg 16028):");
    EXPECT_EQ(configuration(), "newDevice:Xo-IB:0:This host\n") << "proposals enter nothing";
}

// "dvm" occupies select code 7 as GPIB and "meter" select code 9 as serial, and the cases collide
// with these two. A null message means that only the code is compared.
TEST_F(DeviceEditing, BadEntriesAreRefusedWithTheirMessagesAndChangeNothing) {
    gpib("dvm", 7, 22);
    auto* serial = RSDevice::new_();
    manager().addDeviceNamedAt(serial, "meter", 9);
    const std::string before = configuration();
    const struct {
        const char* what;
        std::function<void(DeviceEditor&)> entry;
        int code;
        const char* message;
    } cases[] = {
        {"empty name", [](DeviceEditor& e) { e.nameChanged(""); }, 346, "Must specify a Name for the device."},
        {"name in use, other case", [](DeviceEditor& e) { e.nameChanged("DVM"); }, 345,
         "Duplicate device name. Change \"DVM\" to be unique."},
        {"unknown interface type", [](DeviceEditor& e) { e.busTypeChanged(7); }, 999,
         "Internal Error:  Invalid device type 7"},
        {"serial on a GPIB interface's select code",
         [](DeviceEditor& e) {
             e.nameChanged("scope");
             // The type goes before the address, because a change of type sets the address back to
             // 0.
             e.busTypeChanged(3);
             e.addressChanged(7);
             e.accept();
         },
         801, nullptr},
        {"GPIB on the serial interface's select code",
         [](DeviceEditor& e) {
             e.nameChanged("scope");
             // 905 is address 5 on select code 9, which the serial "meter" already holds.
             e.addressChanged(905);
             e.accept();
         },
         801, nullptr},
        {"TCP on the GPIB interface's select code",
         [](DeviceEditor& e) {
             e.nameChanged("scope");
             e.busTypeChanged(6);
             e.addressChanged(7);
             e.accept();
         },
         801, nullptr},
        {"a plug-and-play entry is no interface type", [](DeviceEditor& e) { e.busTypeChanged(5); }, 999,
         "Internal Error:  Invalid device type 5"},
        {"GPIB address without a select code",
         [](DeviceEditor& e) {
             e.nameChanged("scope");
             e.addressChanged(22);
             e.accept();
         },
         402, nullptr},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh editor that ends inside the lambda, so no entry carries over to
        // the next case and the configuration is compared once the editor is gone.
        const Raised r = raised([&] {
            DeviceEditor editor(1, 7, "");
            c.entry(editor);
        });
        EXPECT_EQ(r.code, c.code) << c.what;
        if (c.message) {
            EXPECT_EQ(r.message, c.message) << c.what;
        }
        errClear();
        EXPECT_EQ(configuration(), before) << c.what;
    }
}

TEST_F(DeviceEditing, NamesAreCheckedOnAcceptAsWhileTyping) {
    gpib("dvm", 7, 22);
    DeviceEditor fresh(1, 7, "");
    EXPECT_EQ(raisedCode([&] { fresh.nameChanged("Dvm"); }), 345);
    errClear();
    // The editor keeps the refused text, so accept() checks it again and raises the same error
    // instead of storing the earlier proposal.
    EXPECT_EQ(raisedCode([&] { fresh.accept(); }), 345) << "the refused name stays refused";
    errClear();

    IODevice& dvm = *static_cast<IODevice*>(IOPath::atName("dvm"));
    DeviceEditor edit(dvm);
    edit.nameChanged("DVM");
    // The name check leaves out the edited device itself, and the edit is stored in that same
    // device, so the pointer stays the same.
    EXPECT_EQ(edit.accept(), &dvm) << "a change of case only is the same name";
    EXPECT_EQ(configuration(), "DVM:Xo-IB:722:This host\n");
}

TEST_F(DeviceEditing, PickModeNamesAConfiguredInstrument) {
    gpib("dvm", 7, 22);
    gpib("counter", 7, 3);
    DeviceEditor pick(*static_cast<IODevice*>(IOPath::atName("dvm")), DeviceEditor::Mode::pick);
    EXPECT_FALSE(pick.editable());
    // The lookup ignores case, but the editor then shows the name as it is configured, and the
    // chosen device's address with it.
    pick.deviceChosen("COUNTER");
    EXPECT_EQ(pick.name(), "counter");
    EXPECT_EQ(pick.address(), 703);
    const Raised r = raised([&] { pick.deviceChosen("ghost"); });
    EXPECT_EQ(r.code, 801);
    EXPECT_EQ(r.message, "Configuration error:  Device 'ghost' not configured");
}

TEST_F(DeviceEditing, AnotherInterfaceTypeKeepsTheDriverFilesExceptForGpio) {
    GpibDevice* dvm = gpib("dvm", 7, 22);
    dvm->idFileName("dvm.cid");
    dvm->vxippPrefix("dv");
    // Each round edits the configured device anew and lets the editor go without accept(), so the
    // second type also starts from the original GPIB device. Type 3 carries the file and prefix
    // over, type 2 starts with both empty.
    for (const int kind : {3, 2}) {
        DeviceEditor editor(*dvm);
        editor.busTypeChanged(kind);
        EXPECT_EQ(editor.address(), 0);
        const bool kept = kind != 2;
        EXPECT_STREQ(editor.device().idFileName(), kept ? "dvm.cid" : "") << kind;
        EXPECT_STREQ(editor.device().vxippPrefix(), kept ? "dv" : "") << kind;
    }
    EXPECT_EQ(IOPath::atName("dvm"), dvm) << "cancelled: the configured device stays";

    DeviceEditor editor(*dvm);
    editor.busTypeChanged(3);
    editor.addressChanged(-4);
    EXPECT_EQ(editor.address(), 0) << "negative shows as 0";
    editor.addressChanged(9);
    editor.nameChanged("meter");
    // With another type the entry is held by another device, so from here on the returned pointer
    // is used and no longer dvm.
    IODevice* stored = editor.accept();
    EXPECT_STREQ(stored->idFileName(), "dvm.cid");
    EXPECT_EQ(configuration(), "meter:Serial:9:This host\n") << "the old device and its name are gone";
}

TEST_F(DeviceEditing, AddedAndEditedInstrumentsRoundTripThroughTheFile) {
    manager().tree();
    Filling add{[](DeviceEditor& e) {
        e.nameChanged("scope");
        e.addressChanged(705);
        e.gatewayChosen("lab2");
    }};
    IODevice* scope = manager().addDevice(Filling::run, &add);
    ASSERT_NE(scope, nullptr);
    EXPECT_EQ(manager().tree().selected()->device, scope);
    Filling serial{[](DeviceEditor& e) {
        // Checked before any field is filled, so this is the proposal itself; it comes from
        // "scope", which the add before left selected.
        EXPECT_EQ(e.gateway(), "lab2") << "proposed from the selected instrument";
        e.gatewayChosen("");
        e.nameChanged("meter");
        e.busTypeChanged(3);
        e.addressChanged(9);
    }};
    manager().addDevice(Filling::run, &serial);
    Filling socket{[](DeviceEditor& e) {
        e.nameChanged("probe");
        e.busTypeChanged(6);
        e.addressChanged(20);
    }};
    manager().addDevice(Filling::run, &socket);
    // Proposed from the selected socket instrument: its kind and select code.
    Filling proposal{[](DeviceEditor& e) { EXPECT_EQ(e.busType() * 1000 + e.address(), 6020); }, false};
    EXPECT_EQ(manager().addDevice(Filling::run, &proposal), nullptr);
    EXPECT_EQ(interfaces(), "Serial9[meter(@9);]TCP20[probe(@20);]Xo-IB7 at lab2[scope(@705[on lab2]);]");
    Filling cancelled{[](DeviceEditor& e) { e.nameChanged("never"); }, false};
    EXPECT_EQ(manager().addDevice(Filling::run, &cancelled), nullptr);
    EXPECT_TRUE(manager().configChanged());
    // The manager's save, less its process-wide mark that later tests would see.
    SysConfig::writeSysConfig();

    const std::string written = configuration();
    EXPECT_EQ(written, "scope:Xo-IB:705:lab2\nmeter:Serial:9:This host\nprobe:TCP:20:This host\n");
    // The list and the drivers are emptied first, so that what is compared next can only come from
    // the file.
    IOPath::clearConfigList();
    IODriver::removeAll();
    SysConfig::readSysConfig();
    EXPECT_EQ(configuration(), written);

    // The tree is filled again from the devices just read, so that the selected item leads to a
    // current one.
    manager().populateTreeView();
    select("scope(@705[on lab2])");
    Filling edit{[](DeviceEditor& e) {
        e.nameChanged("Scope");
        e.gatewayChosen("");
        // A five-digit address must come through the file as entered, just as the three-digit ones
        // do.
        e.addressChanged(70212);
    }};
    ASSERT_NE(manager().editDevice(true, Filling::run, &edit), nullptr);
    SysConfig::writeSysConfig();
    IOPath::clearConfigList();
    IODriver::removeAll();
    SysConfig::readSysConfig();
    EXPECT_EQ(configuration(), "meter:Serial:9:This host\nprobe:TCP:20:This host\nScope:Xo-IB:70212:This host\n");
}

TEST_F(DeviceEditing, AnEditedInstrumentMovesToItsInterface) {
    GpibDevice* dvm = gpib("dvm", 7, 22);
    GpibDevice* counter = gpib("counter", 7, 3);
    dvm->configState(2);
    counter->configState(2);
    manager().populateTreeView();
    // The state is set once more through the tree's items, so that both instruments stand at 2
    // before the edits, whatever filling the tree did to it.
    for (const char* text : {"dvm(@722)", "counter(@703)"}) {
        ManagerItem* item = select(text);
        ASSERT_NE(item, nullptr) << text;
        item->device->configState(2);
    }
    select("dvm(@722)");
    Filling rename{[](DeviceEditor& e) { e.nameChanged("dmm"); }};
    manager().editDevice(true, Filling::run, &rename);
    EXPECT_EQ(dvm->configState(), 1) << "found becomes live on the same interface";

    select("counter(@703)");
    // 803 is address 3 on select code 8, so the instrument leaves Xo-IB7. The same filling later
    // moves "dmm" to 803 too: two instruments may share an address.
    Filling move{[](DeviceEditor& e) { e.addressChanged(803); }};
    manager().editDevice(true, Filling::run, &move);
    EXPECT_EQ(counter->configState(), 0) << "not confirmed on another select code";
    EXPECT_EQ(interfaces(), "Xo-IB7[dmm(@722);]Xo-IB8[counter(@803);]");

    select("dmm(@722)");
    manager().editDevice(true, Filling::run, &move);
    EXPECT_EQ(interfaces(), "Xo-IB8[counter(@803);dmm(@803);]") << "the emptied interface goes";
    EXPECT_EQ(IODriver::atChannelAtGateway(7, "This host"), nullptr) << "and its driver";

    select("dmm(@803)");
    Filling cancelled{[](DeviceEditor& e) { e.addressChanged(905); }, false};
    EXPECT_EQ(manager().editDevice(true, Filling::run, &cancelled), nullptr);
    // The type never changed, so the device was edited in place through the rename and the move,
    // and dvm still points to it.
    EXPECT_EQ(dvm->fullAddress(), 803);
}

// "near" and the empty name both stand for this host, which is listed once and first. "lab9" comes
// from a configured instrument, "bench" only from having been remembered.
TEST_F(DeviceEditing, TheGatewayListKeepsChosenHostsOnceEach) {
    auto* far = GpibDevice::new_();
    far->gatewayName("lab9");
    manager().addDeviceNamedAt(far, "far", 7);
    manager().addDeviceNamedAt(PPDevice::new_(), "pp", 0);
    gpib("near", 7, 3);
    rememberGateway("bench");
    rememberGateway("");
    const std::vector<std::string> hosts = gatewayHosts();
    EXPECT_EQ(hosts, (std::vector<std::string>{"This host", "bench", "lab9"}));
}

}  // namespace
}  // namespace qel
