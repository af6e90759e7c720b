#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/confirmkeys.h"
#include "editor/enumfield.h"
#include "editor/framecolors.h"
#include "editor/pconfirm.h"
#include "editor/pstart.h"
#include "editor/tests/fieldfixture.h"
#include "kinds/confirm.h"
#include "kinds/start.h"
#include "runtime/block.h"
#include "runtime/change.h"
#include "runtime/owned.h"
#include "runtime/classrecord.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/button.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/viewgroup.h"
#include "values/enum.h"

namespace qel {

// Stands for the operator panel an OK object's view sits on: keeps what it is told.
class NoticeTaker : public ViewGroup {
    QEL_CLASS(NoticeTaker, ViewGroup)
public:
    View* superViewNotifyCode(View*, std::int16_t code) override {
        heard.push_back(code);
        return this;
    }
    std::vector<int> heard;
};

QEL_DEFINE_CLASS(NoticeTaker, nullptr);

namespace {

// A Start object named "Init" with its open view, 80 by 30 on the driver.
class PStartTest : public FieldTest {
protected:
    void SetUp() override {
        FieldTest::SetUp();
        m.reset(static_cast<Start*>(Start::new_()));
        m->name("Init");
        v = static_cast<PStart*>(PStart::new_());
        v->model(m.get());
        place(v, {10, 10}, {80, 30});
    }
    void TearDown() override {
        v->free();
        placed = nullptr;
        m.reset();
        FieldTest::TearDown();
    }
    Owned<Start> m;
    PStart* v = nullptr;
};

// The button fills the view and carries the object's name, also after a rename; a run
// disables it until it ends.
TEST_F(PStartTest, TheButtonShowsTheNameAndIsOffWhileARunGoesOn) {
    Button* b = v->button();
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->label(), "Init");
    EXPECT_EQ(b->outsideOrigin(), v->origin());
    EXPECT_EQ(b->outsideExtent(), v->extent());
    m->name("Again");
    m->changedAt(Change::title, 0);
    EXPECT_STREQ(b->label(), "Again");
    m->suspendInitiators();
    EXPECT_FALSE(b->editEnabled());
    m->postRun(false);
    EXPECT_TRUE(b->editEnabled());
}

// A copy has a button of its own, over its own view, that triggers the copy. It looks
// as the original's does in the colours and font its frame gave it (a new button is red
// on red, so a pop-up's copy showed a blank red block), and is off while the original is.
TEST_F(PStartTest, ACopyHasItsOwnButtonLookingAsTheOriginalsDoes) {
    Button* b = v->button();
    const FrameColors& fc = frameColors();
    {
        Owned<Button> fresh(Button::new_());
        ASSERT_NE(fresh->backgroundColorIndex(), fc.object);
        ASSERT_NE(fresh->foregroundColorIndex(), fc.text);
        ASSERT_NE(fresh->font(), fc.titleFont);
    }
    b->backgroundColorIndex(fc.object);
    b->foregroundColorIndex(fc.text);
    b->font(fc.titleFont);
    for (const bool on : {true, false}) {
        on ? b->enableEditing() : b->disableEditing();
        Owned<PStart> twin(static_cast<PStart*>(v->copy()));
        Button* copied = twin->button();
        ASSERT_NE(copied, nullptr);
        EXPECT_NE(copied, b);
        EXPECT_STREQ(copied->label(), "Init");
        EXPECT_EQ(copied->superView(), twin.get());
        auto* press = dynamic_cast<Block*>(copied->pressAction());
        ASSERT_NE(press, nullptr);
        EXPECT_EQ(press->receiver(), twin.get());
        EXPECT_EQ(copied->backgroundColorIndex(), fc.object) << on;
        EXPECT_EQ(copied->foregroundColorIndex(), fc.text) << on;
        EXPECT_EQ(copied->font(), fc.titleFont) << on;
        EXPECT_EQ(copied->editEnabled(), on);
    }
}

// The OK object's button can be pressed only while the thread waits at the object; a
// press confirms.
TEST_F(FieldTest, TheOKButtonIsOnOnlyWhileTheObjectWaits) {
    Owned<Confirm> ok(static_cast<Confirm*>(Confirm::new_()));
    ok->name("OK");
    auto* view = static_cast<PConfirm*>(PConfirm::new_());
    view->model(ok.get());
    place(view, {10, 10}, {80, 30});
    Button* b = view->button();
    EXPECT_STREQ(b->label(), "OK");
    EXPECT_FALSE(b->editEnabled());
    EXPECT_TRUE(view->canBeDefaultButton());
    EXPECT_TRUE(view->isEnterButton());
    ok->changed(Change::waitBegins);
    EXPECT_TRUE(b->editEnabled());
    view->trigger();
    EXPECT_TRUE(ok->triggered());
    ok->changed(Change::waitEnds);
    EXPECT_FALSE(b->editEnabled());
    view->free();
    placed = nullptr;
}


// The OK object's view on a panel, the object named "OK".
class OKPageTest : public FieldTest {
protected:
    void SetUp() override {
        FieldTest::SetUp();
        ok.reset(static_cast<Confirm*>(Confirm::new_()));
        ok->name("OK");
        panel = static_cast<NoticeTaker*>(NoticeTaker::new_());
        view = static_cast<PConfirm*>(PConfirm::new_());
        view->model(ok.get());
        view->outsideExtent({80, 30});
        view->attachTo(panel);
        place(panel, {10, 10}, {100, 50});
        panel->heard.clear();
    }
    void TearDown() override {
        panel->free();
        placed = nullptr;
        ok.reset();
        FieldTest::TearDown();
    }
    // Opens the page, sets it as the user would and accepts it.
    void accept(bool fKey, std::int32_t key, bool enter = true) {
        ViewGroup* page = view->privateMainVG();
        ASSERT_NE(page, nullptr);
        const PConfirm::ConfirmPage& p = view->confirmPage();
        fKey ? p.fKey->activate() : p.fKey->deactivate();
        EXPECT_EQ(p.key->canTakeFocus(), fKey);
        static_cast<Enum*>(p.key->model())->enumValue(key);
        p.enter->setState(enter);
        view->setPrivateMain(page);
        view->cancelledPropertiesFrom(nullptr);
        page->free();
    }
    bool pressConfirms(int functionKey) {
        ok->terminate();
        feed({{nullptr, vkF1 + functionKey - 1}});
        return ok->triggered();
    }
    Owned<Confirm> ok;
    NoticeTaker* panel = nullptr;
    PConfirm* view = nullptr;
};

// Assigning a key puts it before the name and offers the object that key; another key
// replaces it, and taking the key away takes it off the name.
TEST_F(OKPageTest, AFunctionKeyAssignedStandsBeforeTheNameAndConfirms) {
    struct Step {
        bool fKey;
        std::int32_t key;
        const char* name;
    };
    const Step steps[] = {{true, 5, "F5:OK"}, {true, 7, "F7:OK"}, {false, 7, "OK"}};
    ok->executeAsyncStart();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        ok->clearModified();
        accept(s.fKey, s.key);
        EXPECT_STREQ(ok->name(), s.name);
        EXPECT_STREQ(view->button()->label(), s.name);
        EXPECT_TRUE(ok->isModified());
        EXPECT_EQ(ok->isAssigned2FKey(), s.fKey);
        EXPECT_FALSE(pressConfirms(s.key == 5 ? 7 : 5)) << "another key";
        EXPECT_EQ(pressConfirms(s.key), s.fKey);
    }
    ok->executeAsyncStop();
    accept(true, 5);
    EXPECT_FALSE(pressConfirms(5)) << "not waiting";

    // A name that never had the key before it is not given one when only the key changes.
    ok->name("Plain");
    accept(true, 6);
    EXPECT_STREQ(ok->name(), "Plain");
    EXPECT_EQ(ok->assignedToFKey(), 6);
}

// An object given its key while no display was open (a program read before the first
// window) is offered the key once one opens, and only then.
TEST_F(OKPageTest, AKeyGivenBeforeTheDisplayOpensIsOfferedWhenItOpens) {
    Owned<Confirm> early(static_cast<Confirm*>(Confirm::new_()));
    DispDriver* display = currentDispDriver;
    currentDispDriver = nullptr;
    early->assignToFKey(4);
    currentDispDriver = display;
    early->executeAsyncStart();
    const auto pressed = [&] {
        early->terminate();
        feed({{nullptr, vkF1 + 3}});
        return early->triggered();
    };
    EXPECT_FALSE(pressed()) << "not offered to a display it was never given";
    offerConfirmKeysTo(display);
    EXPECT_TRUE(pressed());
    early->executeAsyncStop();
}

// Cancelling the page keeps the key the object had.
TEST_F(OKPageTest, ACancelledPageKeepsTheKey) {
    ok->assignToFKey(3);
    ViewGroup* page = view->privateMainVG();
    static_cast<Enum*>(view->confirmPage().key->model())->enumValue(9);
    view->cancelledPropertiesFrom(nullptr);
    page->free();
    EXPECT_EQ(ok->assignedToFKey(), 3);
}

// The panel hears when the Enter role changes, when the object asks for the focus as
// it waits, and when its button, which held the focus, is turned off.
TEST_F(OKPageTest, ThePanelHearsTheRoleAndTheFocusNotices) {
    accept(false, 1, false);
    EXPECT_FALSE(ok->isEnterButton());
    EXPECT_EQ(panel->heard, (std::vector<int>{notifyEnterRole}));
    panel->heard.clear();
    driver->setFocus(nullptr);
    ok->changed(Change::waitBegins);
    driver->setFocus(view->button());
    ok->changed(Change::waitEnds);
    EXPECT_EQ(panel->heard, (std::vector<int>{notifyWantsFocus, notifyFocusDisabled}));
    panel->heard.clear();
    driver->setFocus(nullptr);
    ok->changed(Change::waitBegins);
    ok->changed(Change::waitEnds);
    EXPECT_EQ(panel->heard, std::vector<int>{notifyWantsFocus}) << "the button held no focus";
}

}  // namespace
}  // namespace qel
