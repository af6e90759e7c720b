#include <gtest/gtest.h>

#include <vector>

#include "editor/panelcarrier.h"
#include "editor/panelview.h"
#include "editor/pconfirm.h"
#include "editor/ptabvg.h"
#include "kinds/confirm.h"
#include "runtime/classrecord.h"
#include "runtime/owned.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/dispdriver.h"
#include "toolkit/inputevent.h"
#include "toolkit/tests/widgetfixture.h"

namespace qel {
namespace {

// A push button view as the panel sees one: it keeps its roles itself and holds one
// field that takes the focus.
class RoleButton : public PTabVG {
    QEL_CLASS(RoleButton, PTabVG)
public:
    bool canBeDefaultButton() override { return true; }
    bool isEnterButton() override { return enter; }
    bool isEscapeButton() override { return escape; }
    PTabVG* isEnterButton(bool flag) override { return enter = flag, this; }
    PTabVG* isEscapeButton(bool flag) override { return escape = flag, this; }
    bool enter = false;
    bool escape = false;
};

QEL_DEFINE_CLASS(RoleButton, nullptr);

// A view that stands for a pop-up panel's window.
class PopUpWindow : public View {
    QEL_CLASS(PopUpWindow, View)
public:
    bool isPopUpPanel() override { return true; }
};

QEL_DEFINE_CLASS(PopUpWindow, nullptr);

class PanelButtons : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        panel = static_cast<PanelView*>(PanelView::new_());
        panel->outsideExtent({400, 300});
    }
    void TearDown() override {
        driver->setFocus(nullptr);
        panel->removeFromSuperView();
        panel->free();
        if (window) window->free();
        WidgetTest::TearDown();
    }
    // A frame at (x, 10) whose view holds a check box; a button with the given roles.
    PanelCarrier* place(int x, PTabVG* view) {
        CheckBox* box = CheckBox::new_();
        box->label("x");
        box->setDefaultExtent();
        view->attachField(box);
        view->outsideExtent({60, 30});
        PanelCarrier* f = PanelCarrier::new_();
        f->clientType(panelClientDetail);
        f->clientView(view);
        f->outsideOrigin(panel->origin() + PackedPoint(x, 10));
        panel->addDevice(f);
        panel->computeFieldOrdering();
        return f;
    }
    RoleButton* button(bool enter, bool escape) {
        auto* b = static_cast<RoleButton*>(RoleButton::new_());
        b->enter = enter;
        b->escape = escape;
        return b;
    }
    static RoleButton* roles(PanelCarrier* f) { return static_cast<RoleButton*>(f->clientView()); }

    PanelView* panel = nullptr;
    View* window = nullptr;
};

TEST_F(PanelButtons, TheFirstButtonPlacedKeepsEachRole) {
    PanelCarrier* both = place(10, button(true, true));
    PanelCarrier* enter = place(100, button(true, false));
    PanelCarrier* escape = place(200, button(false, true));
    // A view that is no button is never asked about roles (it would raise 991).
    place(300, static_cast<PTabVG*>(PTabVG::new_()));
    EXPECT_EQ(panel->defaultButtonCarrier(), both);
    EXPECT_EQ(panel->escapeButtonCarrier(), both);
    EXPECT_FALSE(roles(enter)->enter);
    EXPECT_FALSE(roles(escape)->escape);
    EXPECT_TRUE(roles(both)->enter && roles(both)->escape);
    // The holder taken off the panel leaves both roles free.
    panel->removeDevice(both);
    both->free();
    EXPECT_EQ(panel->defaultButtonCarrier(), nullptr);
    EXPECT_EQ(panel->escapeButtonCarrier(), nullptr);
    // A copy starts without holders and finds its own.
    PanelCarrier* again = place(10, button(true, true));
    auto* twin = static_cast<PanelView*>(panel->copy());
    ASSERT_EQ(twin->frames().size(), 4u);
    EXPECT_EQ(twin->defaultButtonCarrier(), twin->frames()[3]);
    EXPECT_NE(twin->defaultButtonCarrier(), again);
    twin->free();
}

TEST_F(PanelButtons, ARoleChangeNoticeMovesTheRoleAndASecondOneClearsIt) {
    PanelCarrier* first = place(10, button(true, true));
    PanelCarrier* second = place(100, button(false, false));
    struct Step {
        PanelCarrier* from;
        std::int16_t code;
        PanelCarrier* enter;
        PanelCarrier* escape;
        bool firstEnter, firstEscape;
    };
    for (const Step& s : std::vector<Step>{
             {second, notifyEnterRole, second, first, false, true},
             {second, notifyEnterRole, nullptr, first, false, true},
             {second, notifyEscapeRole, nullptr, second, false, false},
             {first, notifyEscapeRole, nullptr, first, false, false},
         }) {
        s.from->clientView()->superViewNotifyCode(s.from->clientView(), s.code);
        EXPECT_EQ(panel->defaultButtonCarrier(), s.enter);
        EXPECT_EQ(panel->escapeButtonCarrier(), s.escape);
        EXPECT_EQ(roles(first)->enter, s.firstEnter);
        EXPECT_EQ(roles(first)->escape, s.firstEscape);
    }
}

TEST_F(PanelButtons, AViewGetsTheFocusItAsksForOnlyOnAPopUpOrTheShownMainPanel) {
    PanelCarrier* f = place(10, button(false, false));
    View* asking = f->clientView();
    asking->superViewNotifyCode(asking, notifyWantsFocus);
    EXPECT_EQ(driver->getFocus(), nullptr);
    window = PopUpWindow::new_();
    window->outsideExtent({400, 300});
    panel->attachTo(window);
    asking->superViewNotifyCode(asking, notifyWantsFocus);
    // The asking group passes the focus on to its first field.
    View* field = static_cast<PTabVG*>(asking)->fieldAt(0);
    EXPECT_EQ(driver->getFocus(), field);
    // Whoever holds the focus keeps it.
    View* other = place(100, button(false, false))->clientView();
    other->superViewNotifyCode(other, notifyWantsFocus);
    EXPECT_EQ(driver->getFocus(), field);
}

TEST_F(PanelButtons, WhenAFramesFieldsRunOutTheNextFrameTakesTheFocus) {
    PanelCarrier* left = place(10, button(false, false));
    PanelCarrier* right = place(100, button(false, false));
    auto fieldOf = [](PanelCarrier* f) { return static_cast<PTabVG*>(f->clientView())->fieldAt(0); };
    driver->setFocus(fieldOf(left));
    left->clientView()->superViewNotifyCode(left->clientView(), notifyNoFieldLeft);
    EXPECT_EQ(driver->getFocus(), fieldOf(right));
    // From the last frame, with nobody above to take it, round to the first.
    right->clientView()->superViewNotifyCode(right->clientView(), notifyNoFieldLeft);
    EXPECT_EQ(driver->getFocus(), fieldOf(left));
}

// Enter and Escape press the OK button that holds the role while its object waits; with
// no button of the role to press, the field being edited keeps the focus.
TEST_F(PanelButtons, EnterAndEscapePressTheOKButtonOfTheirRole) {
    Owned<Confirm> ok(static_cast<Confirm*>(Confirm::new_()));
    ok->name("OK");
    ok->isEscapeButton(false);
    auto* view = static_cast<PConfirm*>(PConfirm::new_());
    view->model(ok.get());
    view->outsideExtent({80, 30});
    PanelCarrier* okFrame = PanelCarrier::new_();
    okFrame->clientType(panelClientDetail);
    okFrame->clientView(view);
    okFrame->outsideOrigin(panel->origin() + PackedPoint(100, 10));
    panel->addDevice(okFrame);
    PanelCarrier* other = place(200, button(false, false));
    View* field = static_cast<PTabVG*>(other->clientView())->fieldAt(0);
    ASSERT_EQ(panel->defaultButtonCarrier(), okFrame);
    ASSERT_EQ(panel->escapeButtonCarrier(), nullptr);
    const struct Case {
        const char* what;
        const char* key;
        bool escapeRole;
        bool waiting;
        bool pressed;
    } cases[] = {
        {"Enter", "\r", false, true, true},
        {"Escape without the role", "\x1b", false, true, false},
        {"Escape with it", "\x1b", true, true, true},
        {"Enter while the object does not wait", "\r", false, false, false},
    };
    for (const Case& c : cases) {
        ok->isEscapeButton(c.escapeRole);
        if (c.escapeRole) view->superViewNotifyCode(view, notifyEscapeRole);
        ok->terminate();
        ok->changed(c.waiting ? Change::waitBegins : Change::waitEnds);
        driver->setFocus(field);
        currentEvent.keyText[0] = c.key[0];
        currentEvent.keyTextLength = 1;
        EXPECT_TRUE(panel->keyboardEvent()) << c.what;
        EXPECT_EQ(ok->triggered(), c.pressed) << c.what;
        // A press lands the focus on the OK view's own button; without one the field keeps it.
        EXPECT_EQ(driver->getFocus(), c.pressed ? static_cast<View*>(view->button()) : field) << c.what;
    }
    currentEvent = InputEvent{};
    ok->changed(Change::waitEnds);
    // The frame goes before its object.
    driver->setFocus(nullptr);
    panel->removeDevice(okFrame);
    okFrame->free();
}

}  // namespace
}  // namespace qel
