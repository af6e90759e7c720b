#include <gtest/gtest.h>

#include <vector>

#include "editor/panelcarrier.h"
#include "editor/panelview.h"
#include "editor/ptabvg.h"
#include "runtime/classrecord.h"
#include "runtime/testsupport/raised.h"
#include "toolkit/bistatecontrol.h"
#include "toolkit/dispdriver.h"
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
    EXPECT_EQ(driver->getFocus(), asking);
    // Whoever holds the focus keeps it.
    View* other = place(100, button(false, false))->clientView();
    other->superViewNotifyCode(other, notifyWantsFocus);
    EXPECT_EQ(driver->getFocus(), asking);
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

}  // namespace
}  // namespace qel
