// A program names an interface or instrument the I/O configuration lacks: a user is asked
// to pick another interface or to configure an instrument; with nobody to ask, the
// missing interface is a configuration error.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "instio/deviceeditor.h"
#include "instio/gpiotarq.h"
#include "instio/iodevcreat.h"
#include "instio/iodevice.h"
#include "instio/ioconfigdialogs.h"
#include "instio/rstarq.h"
#include "instio/sysconfig.h"
#include "instio/tcptarq.h"
#include "kinds/chanlog.h"
#include "kinds/devevent.h"
#include "kinds/intfevent.h"
#include "kinds/mintftrans.h"
#include "kinds/tests/kindrun.h"
#include "kinds/tests/kindtext.h"
#include "model/rootcontext.h"
#include "runtime/errors.h"
#include "runtime/nvlist.h"
#include "runtime/owned.h"
#include "runtime/testsupport/cautionrecorder.h"
#include "runtime/testsupport/raised.h"
#include "runtime/testsupport/tempfolder.h"
#include "textio/iopath.h"

namespace qel {
namespace {

// A user at the screen: each caution is kept with its lines.
class UserAtScreen : public CautionLineRecorder {
public:
    bool isInteractive() override { return true; }
};

// What the user answers: the list box's choices in turn (the names it offered are kept),
// and in each device dialog the name and address typed, an empty name cancelling (the
// name and address each dialog opened with are kept).
struct Answers {
    std::vector<ListChoice> lists;
    std::vector<std::vector<std::string>> offered;
    std::vector<std::pair<std::string, int>> devices;
    std::vector<std::pair<std::string, int>> shown;
};
Answers* answers = nullptr;

ListChoice answerList(const char*, const std::vector<std::string>& names) {
    answers->offered.push_back(names);
    ListChoice c = answers->lists.front();
    answers->lists.erase(answers->lists.begin());
    return c;
}

bool answerDeviceDialog(DeviceEditor& editor, void*) {
    const auto [name, address] = answers->devices.front();
    answers->devices.erase(answers->devices.begin());
    answers->shown.emplace_back(editor.name(), editor.address());
    if (name.empty()) return false;
    editor.nameChanged(name);
    editor.addressChanged(address);
    return true;
}

ListChoice picks(int row) { return {false, row, ""}; }
ListChoice cancels() { return {}; }

class InterfaceChoiceTest : public KindTest {
protected:
    void SetUp() override {
        KindTest::SetUp();
        SysConfig::configFilePath(folder.file("qel.io"));
        answers = &given;
        ioConfigDialogs() = IOConfigDialogs{&answerList, &answerDeviceDialog};
        errorState.errorReporter = &user;
    }
    void TearDown() override {
        errorState.errorReporter = Object::classRecord();
        ioConfigDialogs() = IOConfigDialogs{};
        answers = nullptr;
        // The objects a test made raise errors in their own names.
        errorState.errorSource = nullptr;
        for (Object* o : made) o->free();
        KindTest::TearDown();
        IOPath::clearConfigList();
        IODriver::removeAll();
        IODevCreat::dropManager();
        SysConfig::configFilePath("");
    }
    template <class D>
    D* driverAt(int code) {
        D* d = D::new_();
        d->channel(code);
        IODriver::atChannelPut(code, d);
        return d;
    }
    template <class K>
    K* object() {
        auto* k = static_cast<K*>(K::new_());
        made.push_back(k);
        return k;
    }
    std::string configFile() {
        std::ifstream in(folder.file("qel.io"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TempFolder folder;
    Answers given;
    UserAtScreen user;
    std::vector<Object*> made;
};

constexpr const char* notFoundAtSeven =
    "Interface at channel 7 not found|Press 'Abort' to quit|Press 'OK' to choose another interface";

// The list offers the configured interfaces the object works on; the one picked is bound.
TEST_F(InterfaceChoiceTest, AMissingInterfaceIsPickedFromTheConfiguredOnes) {
    driverAt<RSTarq>(9);
    driverAt<GpioTarq>(12);
    driverAt<TcpTarq>(20);
    given.lists = {picks(1)};
    auto* ops = object<MIntfTrans>();
    ops->channelAtGateway(7, nullptr);
    EXPECT_EQ(ops->channel(), 12);
    EXPECT_STREQ(ops->name(), "Interface Op's: gpio12 @ 12");
    ASSERT_EQ(given.offered.size(), 1u);
    EXPECT_EQ(given.offered[0], (std::vector<std::string>{"serial9", "gpio12"})) << "no socket interface";
    EXPECT_EQ(user.cautions, (std::vector<std::string>{notFoundAtSeven}));

    // The monitor watches any interface; the event object only those with events.
    given.lists = {picks(2), picks(0)};
    auto* monitor = object<ChanLog>();
    monitor->channelAtGateway(7, nullptr);
    EXPECT_EQ(monitor->channel(), 20);
    auto* event = object<IntfEvent>();
    event->channel(7)->interfaceChangedChoose(nullptr, true);
    EXPECT_EQ(event->channel(), 9);
    EXPECT_TRUE(event->configured());
    EXPECT_EQ(given.offered[1], (std::vector<std::string>{"serial9", "gpio12", "tcp20"}));
    EXPECT_EQ(given.offered[2], (std::vector<std::string>{"serial9"}));
}

// Cancelling the list (or confirming a name no row has) has the user configure an
// instrument instead; one without an address is edited again. The instrument's
// interface is bound and the configuration written.
TEST_F(InterfaceChoiceTest, WithoutAPickAnInstrumentIsConfiguredForTheInterface) {
    driverAt<RSTarq>(9);
    struct Case {
        ListChoice answer;
        const char* caution;
    } cases[] = {
        {cancels(),
         "Interface at channel 7 not found|An instrument must be configured to enable an interface|Press 'OK' to "
         "add an instrument|Press 'Abort' to quit"},
        {{false, -1, "gpib3"},
         "Unknown interface gpib3|An instrument must be configured to enable an interface|Press 'OK' to add an "
         "instrumen t|Press 'Abort' to quit"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caution);
        user.cautions.clear();
        const std::string name = "meter" + std::to_string(++n);
        given.lists = {c.answer};
        // The first dialog leaves the address at 0: the instrument is edited again.
        given.devices = {{name, 0}, {name, 700 + n}};
        auto* ops = object<MIntfTrans>();
        ops->channelAtGateway(7, nullptr);
        EXPECT_EQ(ops->channel(), 7);
        EXPECT_EQ(ops->busType(), 1);
        ASSERT_GE(user.cautions.size(), 3u);
        EXPECT_EQ(user.cautions[0], notFoundAtSeven);
        EXPECT_EQ(user.cautions[1], c.caution);
        EXPECT_EQ(user.cautions[2], "Device must have a valid address|Press 'OK' to add valid address|Press 'Abort' to quit");
        EXPECT_NE(configFile().find(name), std::string::npos) << configFile();
        IOPath::clearConfigList();
        IODriver::removeAtChannelAtGateway(7, IODriver::thisHost);
    }
}

// Abort in a caution gives up the choice: the object stays unbound and nothing is asked.
TEST_F(InterfaceChoiceTest, AbortEndsTheChoice) {
    class AbortingUser : public UserAtScreen {
    public:
        void reportCautionIn(const char* text, Object* source) override {
            UserAtScreen::reportCautionIn(text, source);
            escRaise(0);
        }
    } aborting;
    errorState.errorReporter = &aborting;
    driverAt<RSTarq>(9);
    auto* monitor = object<ChanLog>();
    EXPECT_EQ(raisedCode([&] { monitor->channelAtGateway(7, nullptr); }), 0);
    errorState.errorReporter = &user;
    EXPECT_EQ(monitor->channel(), -1);
    EXPECT_EQ(monitor->ioDriver(), nullptr);
    EXPECT_TRUE(given.offered.empty());
}

// With nobody to ask (qelrun), the missing interface is named when the file is read.
TEST_F(InterfaceChoiceTest, WithNobodyToAskTheMissingInterfaceIsAnError) {
    driverAt<RSTarq>(9);
    ioConfigDialogs() = IOConfigDialogs{};
    auto* ops = object<MIntfTrans>();
    const Raised r = raised([&] { ops->channelAtGateway(7, nullptr); });
    EXPECT_EQ(r.code, 801);
    EXPECT_NE(r.message.find("Driver at channel: 7 not found"), std::string::npos) << r.message;
    errClear();
    // A screen without the editor's dialogs is no one to ask either.
    errorState.errorReporter = Object::classRecord();
    ioConfigDialogs() = IOConfigDialogs{&answerList, &answerDeviceDialog};
    auto* monitor = object<ChanLog>();
    EXPECT_EQ(raisedCode([&] { monitor->channelAtGateway(7, nullptr); }), 801);
    errClear();
    EXPECT_TRUE(given.offered.empty());
}

// The event a file names is kept when the interface chosen for it offers it; otherwise
// that interface's first event is chosen.
TEST_F(InterfaceChoiceTest, TheFilesEventIsKeptWhereTheChosenInterfaceOffersIt) {
    driverAt<RSTarq>(9);
    auto* gpibDevice = static_cast<IODevice*>(SysConfig::newDeviceOfBusType(1));
    IODevCreat::manager()->addDeviceNamedAt(gpibDevice, "scope", 8);
    struct Case {
        const char* event;
        int row;  // 0 serial9, 1 the GPIB interface
        int chosen;
    } cases[] = {
        {"activectlr", 1, IntfEvent::ActiveCtlr},
        {"activectlr", 0, IntfEvent::Dav},
        {"srq", 1, IntfEvent::Srq},
        {"sysreset", 1, IntfEvent::Srq},
        {"nosuchevent", 1, IntfEvent::Srq},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        given.lists = {picks(c.row)};
        const std::string text = std::string(
                                     " (deviceList\n  (device 1 WAITSRQ\n   (properties\n    (name \"SRQ: gpib7\")\n   )\n"
                                     "   (interface\n    (output 1\n     (name \"event\")\n     (lock name)\n    )\n   )\n"
                                     "   (implementation\n    (gateway \"This host\")\n    (channel 7)\n    (busType 1)\n"
                                     "    (sense wait)\n    (event ") +
                                 c.event + ")\n    (timeout 5)\n   )\n  )\n )\n)\n";
        Owned<RootContext> program(readDeviceList(text));
        ASSERT_NE(program.get(), nullptr);
        auto* event = dynamic_cast<IntfEvent*>(program->deviceAt(0));
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->channel(), c.row == 0 ? 9 : 8);
        EXPECT_EQ(event->event(), c.chosen);
    }
}

// The Instrument Manager asks before adding an instrument a program names, and asks
// again until one of that name is configured: a dialog cancelled or renamed does not do.
// A renamed one is offered again under the wanted name, so that no stray one is left.
TEST_F(InterfaceChoiceTest, AMissingInstrumentIsConfiguredUnderItsName) {
    given.devices = {{"", 0}, {"other", 705}, {"dvm", 706}};
    IOPath* added = IODevCreat::createDefaultDriverDefaultIdFileBusType("dvm", nullptr, 1);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added, IOPath::atName("dvm"));
    EXPECT_EQ(static_cast<IODevice*>(added)->fullAddress(), 706);
    EXPECT_EQ(given.shown, (std::vector<std::pair<std::string, int>>{{"dvm", 0}, {"dvm", 0}, {"dvm", 705}}));
    EXPECT_EQ(IOPath::atName("other"), nullptr);
    EXPECT_EQ(IOPath::configList()->size(), 1);
    const std::string ask = "Driver for \"dvm\" not found.  Add it now?";
    EXPECT_EQ(user.cautions, (std::vector<std::string>{ask, "Press 'Abort' to cancel device configuration", ask, ask}));
    EXPECT_NE(configFile().find("\"dvm\""), std::string::npos) << configFile();

    // A Device Event read for an instrument the configuration lacks has it configured.
    given.devices = {{"probe", 707}};
    user.cautions.clear();
    auto* wait = object<DevEvent>();
    wait->iopathStr("probe")->busTypeValue(1);
    wait->eventType(DevEvent::Spoll);
    EXPECT_NE(wait->ioDevice(), nullptr);
    EXPECT_TRUE(wait->configured());
    EXPECT_EQ(user.cautions, (std::vector<std::string>{"Driver for \"probe\" not found.  Add it now?"}));
}

// A To/From VXIplug&play object read for an instrument the configuration lacks has it
// configured as a VXI instrument with the file's driver.
TEST_F(InterfaceChoiceTest, APlugAndPlayObjectsMissingInstrumentGetsTheFilesDriver) {
    given.devices = {{"probe", 0}};
    Owned<RootContext> program(readDeviceList(
        " (deviceList\n  (device 1 PNPTRANS\n   (properties\n    (name \"To/From probe\")\n   )\n"
        "   (implementation\n    (prefix qsdvm)\n    (ioDev \"probe\")\n   )\n  )\n )\n)\n"));
    ASSERT_NE(program.get(), nullptr);
    auto* probe = dynamic_cast<IODevice*>(IOPath::atName("probe"));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->busType(), 4);
    EXPECT_STREQ(probe->vxippPrefix(), "qsdvm");
    EXPECT_EQ(user.cautions, (std::vector<std::string>{"Driver for \"probe\" not found.  Add it now?"}));
}

}  // namespace
}  // namespace qel
