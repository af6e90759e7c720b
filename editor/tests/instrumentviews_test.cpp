// The open views of the instrument objects: the event objects' rows and first choice of
// what they wait on, and Direct I/O's commands for its instrument.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editor/enumcycfield.h"
#include "editor/enumfield.h"
#include "editor/genfield.h"
#include "editor/pdevevent.h"
#include "editor/pintfevent.h"
#include "editor/piodevice.h"
#include "editor/cxfield.h"
#include "editor/tests/frametesting.h"
#include "editor/tests/menulabels.h"
#include "instio/deviceeditor.h"
#include "instio/gpibdevice.h"
#include "instio/gpibtarq.h"
#include "instio/gpiotarq.h"
#include "instio/ioconfigdialogs.h"
#include "instio/iodevcreat.h"
#include "instio/rsdevice.h"
#include "instio/rstarq.h"
#include "kinds/devevent.h"
#include "kinds/intfevent.h"
#include "kinds/miodevice.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "textio/iopath.h"
#include "toolkit/menuview.h"
#include "toolkit/viewgroup.h"
#include "values/enum.h"
#include "values/longint.h"
#include "values/real.h"

namespace qel {
namespace {

// What the user answers: the list box's row (-1 cancels, -2 types a name no row has) and
// in the device dialog the instrument picked (empty: the user aborts).
struct UserAnswers {
    std::vector<int> rows;
    std::vector<std::string> titles;
    std::vector<std::vector<std::string>> offered;
    std::string picked;
};
UserAnswers* user = nullptr;

ListChoice answerList(const char* title, const std::vector<std::string>& names) {
    user->titles.emplace_back(title);
    user->offered.push_back(names);
    const int row = user->rows.empty() ? -1 : user->rows.front();
    if (!user->rows.empty()) user->rows.erase(user->rows.begin());
    if (row == -1) return {};
    if (row == -2) return {false, -1, "ghost"};
    return {false, row, names[static_cast<std::size_t>(row)]};
}

bool answerDevice(DeviceEditor& editor, void*) {
    if (user->picked.empty()) escRaise(0);
    editor.deviceChosen(user->picked);
    return true;
}

class InstrumentViewsTest : public FrameTest {
protected:
    class AtScreen : public ScopedCautionRecorder {
    public:
        bool isInteractive() override { return true; }
    };
    void SetUp() override {
        FrameTest::SetUp();
        screen.emplace();
        user = &answers;
        ioConfigDialogs() = IOConfigDialogs{&answerList, &answerDevice};
    }
    void TearDown() override {
        ioConfigDialogs() = IOConfigDialogs{};
        user = nullptr;
        errorState.errorSource = nullptr;
        for (auto it = made.rbegin(); it != made.rend(); ++it) (*it)->free();
        made.clear();
        IOPath::clearConfigList();
        IODriver::removeAll();
        IODevCreat::dropManager();
        errClear();
        screen.reset();
        FrameTest::TearDown();
    }
    template <class D>
    D* driverAt(int code) {
        D* d = D::new_();
        d->channel(code);
        IODriver::atChannelPut(code, d);
        return d;
    }
    GpibDevice* gpib(const char* name, int address) {
        GpibDevice* d = GpibDevice::new_();
        d->deviceAddress(address);
        IODevCreat::manager()->addDeviceNamedAt(d, name, 7);
        return d;
    }
    template <class K>
    K* kind() {
        auto* k = static_cast<K*>(K::new_());
        made.push_back(k);
        return k;
    }
    template <class V>
    V* viewOf(Object* model) {
        auto* v = static_cast<V*>(V::new_());
        made.push_back(v);
        v->attachTo(driver);
        v->model(model);
        return v;
    }
    static std::vector<std::string> choices(EnumField* field) {
        std::vector<std::string> out;
        for (const EventChoice& row : rowsOf(field)) out.push_back(row.text);
        return out;
    }
    static std::vector<EventChoice> rowsOf(EnumField* field) {
        std::vector<EventChoice> rows;
        Enum* e = field->enumModel();
        for (int i = 0; e && i < e->numEnumPairs(); ++i) rows.push_back({e->enumStrAt(i), e->enumOrdinalAt(i)});
        return rows;
    }

    UserAnswers answers;
    std::optional<AtScreen> screen;
};

// A new Interface Event takes the only usable interface without asking; with several the
// user picks one in "Select Interface"; with only a GPIO interface nothing can be waited
// on (the user then aborts adding an instrument).
TEST_F(InstrumentViewsTest, ANewInterfaceEventHasItsInterfaceChosen) {
    RSTarq* serial = driverAt<RSTarq>(9);
    auto* first = kind<IntfEvent>();
    auto* v = viewOf<PIntfEvent>(first);
    EXPECT_TRUE(answers.titles.empty()) << "one interface is taken without asking";
    EXPECT_EQ(first->channel(), 9);
    EXPECT_EQ(choices(v->interfaceField()), (std::vector<std::string>{"serial9"}));
    EXPECT_EQ(choices(v->eventField()), (std::vector<std::string>{"DAV"}));
    EXPECT_FALSE(v->eventField()->editEnabled()) << "a single event cannot be changed";
    EXPECT_STREQ(first->name(), "DAV: serial9");

    driverAt<GpioTarq>(12);
    driverAt<RSTarq>(10);
    answers.rows = {1};
    auto* second = kind<IntfEvent>();
    viewOf<PIntfEvent>(second);
    EXPECT_EQ(answers.titles, (std::vector<std::string>{"Select Interface"}));
    ASSERT_FALSE(answers.offered.empty());
    EXPECT_EQ(answers.offered.back(), (std::vector<std::string>{"serial9", "serial10"})) << "no GPIO interface";
    EXPECT_EQ(second->channel(), 10);

    answers.rows = {-2};
    auto* typed = kind<IntfEvent>();
    auto* unnamed = static_cast<PIntfEvent*>(PIntfEvent::new_());
    made.push_back(unnamed);
    const Raised r = raised([&] { unnamed->model(typed); });
    EXPECT_EQ(r.code, 800);
    EXPECT_NE(r.message.find("Unknown Interface ghost"), std::string::npos) << r.message;
    errClear();

    IODriver::removeAll();
    driverAt<GpioTarq>(12);
    (void)serial;
    auto* none = kind<IntfEvent>();
    auto* blank = static_cast<PIntfEvent*>(PIntfEvent::new_());
    made.push_back(blank);
    EXPECT_EQ(raised([&] { blank->model(none); }).code, 0);
    EXPECT_EQ(screen->cautions, (std::vector<std::string>{"No Xo-IB or VXI instruments configured"}));
}

// The action and event reach the object only when changed; picking the same interface
// again leaves the object alone; the card's time-out of -3 is 0.
TEST_F(InstrumentViewsTest, TheInterfaceEventsFieldsEditTheObject) {
    driverAt<RSTarq>(9);
    auto* m = kind<IntfEvent>();
    auto* v = viewOf<PIntfEvent>(m);
    m->clearModified();
    v->senseField()->enumValue(IntfEvent::NoWait);
    v->senseChanged();
    EXPECT_EQ(m->sense(), IntfEvent::NoWait);
    EXPECT_TRUE(m->isModified());
    m->clearModified();
    v->interfaceField()->str("serial9");
    v->intfChanged(v->interfaceField());
    EXPECT_FALSE(m->isModified());

    Owned<ViewGroup> page(v->privateMainVG());
    ASSERT_NE(page.get(), nullptr);
    std::vector<CXField*> fields;
    std::function<void(View*)> walk = [&](View* at) {
        if (auto* f = dynamic_cast<CXField*>(at)) fields.push_back(f);
        for (int i = 0; at->subViews() && i < at->subViews()->size(); ++i) walk(static_cast<View*>(at->subViews()->at(i)));
    };
    walk(page.get());
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(static_cast<Real*>(fields[0]->model())->realValue(), 5.0);
    static_cast<Real*>(fields[0]->model())->realValue(-3);
    v->setPrivateMain(page.get());
    EXPECT_EQ(m->timeout(), 0.0);
    EXPECT_TRUE(m->isModified());
}

// The event and action fields edit the object's own lists: a GPIB interface offers SRQ
// and Active Ctlr, and the event picked is the object's and names it.
TEST_F(InstrumentViewsTest, TheEventFieldsEditTheObjectsOwnLists) {
    GpibTARQ* gpib7 = driverAt<GpibTARQ>(7);
    auto* m = kind<IntfEvent>();
    auto* v = viewOf<PIntfEvent>(m);
    EXPECT_EQ(choices(v->eventField()), (std::vector<std::string>{"SRQ", "Active Ctlr"}));
    EXPECT_TRUE(v->eventField()->editEnabled());
    EXPECT_EQ(v->eventField()->enumModel(), m->events());
    EXPECT_EQ(v->senseField()->enumModel(), m->senses());
    m->clearModified();
    v->eventField()->str("Active Ctlr");
    v->eventChanged();
    EXPECT_EQ(m->event(), IntfEvent::ActiveCtlr);
    EXPECT_EQ(std::string(m->name()), std::string("Active Ctlr: ") + gpib7->name());
    EXPECT_TRUE(m->isModified());
}

// A new Device Event: one GPIB instrument is taken at once (Spoll only, its field fixed,
// the mask in hexadecimal); several are offered by full name in "Select Device".
TEST_F(InstrumentViewsTest, ANewDeviceEventHasItsInstrumentChosen) {
    gpib("dvm", 22);
    auto* first = kind<DevEvent>();
    auto* v = viewOf<PDevEvent>(first);
    EXPECT_TRUE(answers.titles.empty());
    EXPECT_STREQ(first->iopathStr(), "dvm");
    EXPECT_EQ(choices(v->eventField()), (std::vector<std::string>{"Spoll"}));
    EXPECT_FALSE(v->eventField()->editEnabled());
    first->maskValue("64");
    EXPECT_EQ(v->maskField()->formattedStringAt(0), "#H40");

    gpib("counter", 3);
    answers.rows = {1};
    auto* second = kind<DevEvent>();
    auto* w = viewOf<PDevEvent>(second);
    EXPECT_EQ(answers.titles, (std::vector<std::string>{"Select Device"}));
    ASSERT_FALSE(answers.offered.empty());
    ASSERT_EQ(answers.offered.back().size(), 2u);
    EXPECT_EQ(answers.offered.back()[1].rfind("counter (", 0), 0u) << answers.offered.back()[1];
    EXPECT_STREQ(second->iopathStr(), "counter");

    // Picking the same instrument again does not reach the object.
    second->clearModified();
    w->deviceField()->str(answers.offered.back()[1].c_str());
    w->devChanged(w->deviceField());
    EXPECT_FALSE(second->isModified());
}

// The interface field shows the object's own list: an interface added to the configuration
// appears in it (a GPIO one does not) and the chosen one stays chosen.
TEST_F(InstrumentViewsTest, TheInterfaceListFollowsTheConfiguration) {
    driverAt<RSTarq>(9);
    auto* m = kind<IntfEvent>();
    auto* v = viewOf<PIntfEvent>(m);
    EXPECT_EQ(choices(v->interfaceField()), (std::vector<std::string>{"serial9"}));

    driverAt<GpioTarq>(12);
    driverAt<RSTarq>(10);
    IODevCreat::manager()->propagateChanges();
    EXPECT_EQ(choices(v->interfaceField()), (std::vector<std::string>{"serial9", "serial10"}));
    EXPECT_STREQ(v->interfaceField()->str(), "serial9");
    EXPECT_STREQ(m->interfaces()->str(), "serial9");
}

// The instrument field shows the object's own list, sorted by full name, and follows the
// configuration as instruments come and go; the chosen one stays chosen.
TEST_F(InstrumentViewsTest, TheInstrumentListFollowsTheConfigurationSorted) {
    GpibDevice* dvm = gpib("dvm", 22);
    auto* m = kind<DevEvent>();
    auto* v = viewOf<PDevEvent>(m);
    EXPECT_EQ(choices(v->deviceField()), (std::vector<std::string>{dvm->fullName()}));

    GpibDevice* counter = gpib("counter", 3);
    EXPECT_EQ(choices(v->deviceField()), (std::vector<std::string>{counter->fullName(), dvm->fullName()}));
    EXPECT_EQ(v->deviceField()->str(), dvm->fullName());
    EXPECT_STREQ(m->devicesNames()->str(), "dvm");

    IODevCreat::manager()->removeDeviceNamed("counter");
    EXPECT_EQ(choices(v->deviceField()), (std::vector<std::string>{dvm->fullName()}));
    EXPECT_STREQ(m->devicesNames()->str(), "dvm");
}

TEST_F(InstrumentViewsTest, ADeviceEventWithOnlyASerialInstrumentGivesTheCaution) {
    RSDevice* serial = RSDevice::new_();
    IODevCreat::manager()->addDeviceNamedAt(serial, "meter", 9);
    auto* none = kind<DevEvent>();
    auto* blank = static_cast<PDevEvent*>(PDevEvent::new_());
    made.push_back(blank);
    raised([&] { blank->model(none); });
    ASSERT_FALSE(screen->cautions.empty());
    EXPECT_EQ(screen->cautions.front(), "No Xo-IB or VXI instruments configured");
}

// Direct I/O's menu: a message-based instrument offers Show Config and Upload State, a
// serial one Config and Print Trans; without an instrument neither configuration entry
// shows and Upload State names the missing one.
TEST_F(InstrumentViewsTest, DirectIOsMenuFollowsItsInstrument) {
    gpib("dvm", 22);
    RSDevice* serial = RSDevice::new_();
    IODevCreat::manager()->addDeviceNamedAt(serial, "meter", 9);
    struct Case {
        const char* device;
        const char* first;
        bool upload;
        bool print;
    } cases[] = {{"dvm", "&Show Config...", true, false}, {"meter", "C&onfig...", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        auto* m = kind<MIODevice>();
        m->ioDeviceName(c.device);
        auto* v = viewOf<PIODevice>(m);
        Owned<MenuView> menu(v->defaultMenu());
        ASSERT_NE(menu.get(), nullptr);
        const std::string shown = menutesting::labels(menu.get());
        EXPECT_EQ(shown.rfind(c.first, 0), 0u) << shown;
        EXPECT_EQ(shown.find("&Upload State") != std::string::npos, c.upload) << shown;
        EXPECT_EQ(shown.find("Print Trans") != std::string::npos, c.print) << shown;
    }
    auto* lost = kind<MIODevice>();
    lost->ioDeviceName("scope");
    auto* v = viewOf<PIODevice>(lost);
    EXPECT_FALSE(v->configAllowed());
    const Raised r = raised([&] { v->uploadState(); });
    EXPECT_EQ(r.code, 801);
    EXPECT_NE(r.message.find("Device 'scope' not configured"), std::string::npos) << r.message;
}

// Show Config picks another instrument: the object uses it, and a title that was the
// old instrument's full name follows; a title of the user's own stays.
TEST_F(InstrumentViewsTest, ShowConfigPicksAnotherInstrument) {
    gpib("dvm", 22);
    GpibDevice* counter = gpib("counter", 3);
    struct Case {
        const char* title;  // nil: the instrument's full name
        bool follows;
    } cases[] = {{nullptr, true}, {"My meter", false}};
    for (const Case& c : cases) {
        auto* m = kind<MIODevice>();
        m->ioDeviceName("dvm");
        m->name(c.title ? c.title : m->ioDevice()->fullName().c_str());
        auto* v = viewOf<PIODevice>(m);
        answers.picked = "counter";
        v->config();
        EXPECT_EQ(m->ioDevice(), counter);
        EXPECT_EQ(std::string(m->name()), c.follows ? counter->fullName() : std::string(c.title));
        EXPECT_TRUE(m->isModified());
    }
}

}  // namespace
}  // namespace qel
