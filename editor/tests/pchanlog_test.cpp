#include "editor/pchanlog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "editor/cxfield.h"
#include "editor/ioconfigpopups.h"
#include "editor/listbox.h"
#include "editor/tests/frametesting.h"
#include "editor/tests/menulabels.h"
#include "instio/rstarq.h"
#include "kinds/chanlog.h"
#include "model/inputterm.h"
#include "runtime/collection.h"
#include "runtime/errors.h"
#include "runtime/owned.h"
#include "runtime/strarray.h"
#include "runtime/strfifo.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/dispdriver.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/button.h"
#include "toolkit/textview.h"
#include "values/longint.h"

namespace qel {
namespace {

// The open view of a Bus I/O Monitor on the recording driver, with serial interfaces
// registered (no library session is opened).
class PChanLogTest : public CautionFrameTest {
protected:
    void TearDown() override {
        for (auto it = made.rbegin(); it != made.rend(); ++it) (*it)->free();
        made.clear();
        IODriver::removeAll();
        errClear();
        CautionFrameTest::TearDown();
    }
    RSTarq* interfaceAt(int code) {
        RSTarq* d = RSTarq::new_();
        d->channel(code);
        IODriver::atChannelPut(code, d);
        return d;
    }
    ChanLog* monitor() {
        auto* m = static_cast<ChanLog*>(ChanLog::new_());
        made.push_back(m);
        return m;
    }
    PChanLog* viewOf(ChanLog* m) {
        auto* v = static_cast<PChanLog*>(PChanLog::new_());
        made.push_back(v);
        v->outsideOrigin({10, 10});
        v->outsideExtent({300, 200});
        v->attachTo(driver);
        v->model(m);
        return v;
    }
    static std::vector<CheckBox*> boxes(View* v) {
        std::vector<CheckBox*> found;
        std::function<void(View*)> walk = [&](View* at) {
            if (auto* b = dynamic_cast<CheckBox*>(at)) found.push_back(b);
            for (int i = 0; at->subViews() && i < at->subViews()->size(); ++i)
                walk(static_cast<View*>(static_cast<Object*>(at->subViews()->at(i))));
        };
        walk(v);
        return found;
    }
    static CXField* linesField(View* v) {
        if (auto* f = dynamic_cast<CXField*>(v)) return f;
        for (int i = 0; v->subViews() && i < v->subViews()->size(); ++i)
            if (CXField* f = linesField(static_cast<View*>(static_cast<Object*>(v->subViews()->at(i))))) return f;
        return nullptr;
    }
};

TEST_F(PChanLogTest, ANewMonitorTakesTheOnlyInterfaceAndShowsItsLog) {
    RSTarq* serial = interfaceAt(9);
    ChanLog* m = monitor();
    PChanLog* v = viewOf(m);
    EXPECT_EQ(m->ioDriver(), serial);
    EXPECT_TRUE(serial->loggingEnabled());
    EXPECT_TRUE(m->clearAtPrerun());
    EXPECT_FALSE(m->clearAtActivate());
    serial->logBytesCountMode("Q\n", 2, IODriver::LogWrite);
    StrArray* shown = v->logView()->lines();
    ASSERT_EQ(shown->size(), serial->logStream()->size());
    EXPECT_STREQ(shown->strAt(shown->size() - 1), "00001  >  0x0a  <LF> ");
    // A second monitor of the interface leaves the settings as they are.
    m->clearAtActivate(true);
    ChanLog* other = monitor();
    viewOf(other);
    EXPECT_EQ(other->ioDriver(), serial);
    EXPECT_TRUE(other->clearAtActivate());
}

// At the end of a session the I/O configuration goes before the program's views: the
// view lets go of the freed interface without touching it.
TEST_F(PChanLogTest, AViewOutlivingItsInterfaceLetsItGoQuietly) {
    interfaceAt(9);
    PChanLog* v = viewOf(monitor());
    IODriver::removeAll();
    EXPECT_EQ(v->bufferLines(), IODriver::defaultLogLines);
}

TEST_F(PChanLogTest, WithNoInterfaceTheMissingInstrumentIsNamed) {
    ChanLog* m = monitor();
    auto* v = static_cast<PChanLog*>(PChanLog::new_());
    made.push_back(v);
    EXPECT_EQ(raisedCode([&] { v->model(m); }), 801);
    ASSERT_FALSE(recording->cautions.empty());
    EXPECT_EQ(recording->cautions.front(), "No instruments configured");
}

// "To File" shows the file's row above the log; the file's control input takes the
// choice of name from the button; the menu offers clearing the file only meanwhile.
TEST_F(PChanLogTest, FileLoggingShowsTheFileRow) {
    interfaceAt(9);
    ChanLog* m = monitor();
    PChanLog* v = viewOf(m);
    Owned<MenuView> menu(v->defaultMenu());
    MenuItem* clearFile = menutesting::itemLabelled(menu.get(), "Clear Log F&ile");
    ASSERT_NE(clearFile, nullptr);
    EXPECT_FALSE(v->fileRowShown());
    EXPECT_FALSE(clearFile->isVisible());
    v->toggleFileLogging();
    EXPECT_TRUE(v->fileRowShown());
    EXPECT_TRUE(clearFile->isVisible());
    EXPECT_STREQ(v->fileButton()->label(), "myLogFile");
    EXPECT_TRUE(v->fileButton()->editEnabled());
    m->logFilename("bus.log");
    EXPECT_STREQ(v->fileButton()->label(), "bus.log");
    m->addControlInputNamedAt("Log File Name", static_cast<std::int16_t>(m->numInputs() + 1));
    v->setFileNameEditStatus();
    EXPECT_FALSE(v->fileButton()->editEnabled());
    v->toggleFileLogging();
    EXPECT_FALSE(v->fileRowShown());
}

// A line count below 1 is refused after the boxes were applied.
TEST_F(PChanLogTest, TheConfigurationPageAppliesItsBoxesAndRefusesNoLines) {
    RSTarq* serial = interfaceAt(9);
    ChanLog* m = monitor();
    PChanLog* v = viewOf(m);
    Owned<ViewGroup> page(v->privateMainVG());
    const std::vector<CheckBox*> b = boxes(page.get());
    ASSERT_EQ(b.size(), 4u);
    b[1]->setState(true);   // clear at Activate
    b[2]->setState(false);  // logging
    static_cast<LongInt*>(linesField(page.get())->model())->longValue(0);
    EXPECT_EQ(raisedCode([&] { v->setPrivateMain(page.get()); }), 404);
    EXPECT_TRUE(m->clearAtActivate());
    EXPECT_FALSE(serial->loggingEnabled());
    errClear();
    Owned<ViewGroup> again(v->privateMainVG());
    static_cast<LongInt*>(linesField(again.get())->model())->longValue(200);
    v->setPrivateMain(again.get());
    EXPECT_EQ(serial->logStream()->maxElements(), 200);
    EXPECT_EQ(v->bufferLines(), 200);
}

// Several interfaces: the view asks in "Select I/O channel" which one to watch. Cancel
// binds nothing and says nothing; a name no interface has is said, and an instrument is
// asked for (here nobody can configure one: 801).
TEST_F(PChanLogTest, SeveralInterfacesAreOfferedInTheChannelList) {
    interfaceAt(9);
    RSTarq* second = interfaceAt(10);
    std::string title;
    std::vector<std::string> listed;
    pump.steps.push_back([&] {
        auto* box = dynamic_cast<ListBox*>(DispDriver::topModalView());
        ASSERT_NE(box, nullptr);
        title = box->titleBar() && box->titleBar()->str() ? box->titleBar()->str() : "";
        for (int i = 0; i < box->size(); ++i) listed.emplace_back(box->strAt(i));
        box->str(listed.back().c_str());
        type("\r");
    });
    ChanLog* m = monitor();
    viewOf(m);
    pump.steps.clear();
    EXPECT_EQ(title, "Select I/O channel");
    EXPECT_EQ(listed, (std::vector<std::string>{"serial9", "serial10"}));
    EXPECT_EQ(m->ioDriver(), second);
    EXPECT_TRUE(second->loggingEnabled());

    pump.steps.push_back([&] { type("\x1b"); });
    ChanLog* cancelled = monitor();
    viewOf(cancelled);
    pump.steps.clear();
    EXPECT_EQ(cancelled->channel(), -1);
    EXPECT_TRUE(recording->cautions.empty());

    pump.steps.push_back([&] {
        if (auto* box = dynamic_cast<ListBox*>(DispDriver::topModalView())) box->str("gpib7");
        type("\r");
    });
    ChanLog* unknown = monitor();
    auto* v = static_cast<PChanLog*>(PChanLog::new_());
    made.push_back(v);
    v->attachTo(driver);
    EXPECT_EQ(raisedCode([&] { v->model(unknown); }), 801);
    pump.steps.clear();
    errClear();
    EXPECT_EQ(recording->cautions, (std::vector<std::string>{"Interface selected not currently enabled"}));
    EXPECT_EQ(unknown->channel(), -1);
}

// A monitor read for an interface that is gone asks at the screen for another in
// "Select Interface", after saying which one is missing.
TEST_F(PChanLogTest, AMissingInterfaceIsChosenInTheInterfaceList) {
    class AtScreen : public ScopedCautionRecorder {
    public:
        bool isInteractive() override { return true; }
    };
    recording.reset();
    AtScreen user;
    installIOConfigPopups();
    interfaceAt(9);
    RSTarq* second = interfaceAt(10);
    std::string title;
    pump.steps.push_back([&] {
        auto* box = dynamic_cast<ListBox*>(DispDriver::topModalView());
        ASSERT_NE(box, nullptr);
        title = box->titleBar() && box->titleBar()->str() ? box->titleBar()->str() : "";
        box->str("serial10");
        type("\r");
    });
    ChanLog* m = monitor();
    m->channelAtGateway(7, nullptr);
    pump.steps.clear();
    ioConfigDialogs() = IOConfigDialogs{};
    EXPECT_EQ(title, "Select Interface");
    EXPECT_EQ(user.cautions, (std::vector<std::string>{"Interface at channel 7 not found"}));
    EXPECT_EQ(m->ioDriver(), second);
    EXPECT_STREQ(m->name(), "Bus I/O Monitor ( serial10 @ 10 )");
}

// A copy has views of its own (its file button acting on the copy), shows the log in
// its own font and follows the same interface.
TEST_F(PChanLogTest, ACopyHasViewsOfItsOwnAndFollowsTheInterface) {
    RSTarq* serial = interfaceAt(9);
    ChanLog* m = monitor();
    PChanLog* v = viewOf(m);
    m->enableFileLogging();
    v->setFileNameEditStatus();
    auto* twin = static_cast<PChanLog*>(v->copy());
    made.push_back(twin);
    EXPECT_NE(twin->logView(), v->logView());
    EXPECT_NE(twin->fileButton(), v->fileButton());
    EXPECT_TRUE(twin->fileRowShown());
    EXPECT_EQ(twin->monitor(), m);
    serial->logBytesCountMode("Q\n", 2, IODriver::LogWrite);
    ASSERT_EQ(twin->logView()->lines()->size(), serial->logStream()->size());
    const FontIndex busMonitorText = driver->allocFontByPropertyName("Bus Monitor Text");
    EXPECT_EQ(twin->logView()->font(), busMonitorText);
    EXPECT_EQ(v->logView()->font(), busMonitorText);
    v->free();
    made.erase(std::find(made.begin(), made.end(), v));
    serial->logBytesCountMode("R\n", 2, IODriver::LogWrite);
    EXPECT_EQ(twin->logView()->lines()->size(), serial->logStream()->size()) << "the copy still follows";
}

}  // namespace
}  // namespace qel
